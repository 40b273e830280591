#include "Unit1.h"

#include "shell/loader/FormLoader.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1() : TForm(QStringLiteral("TFORM1"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm1::Button1Click()
{
    Form1->Close();
}
