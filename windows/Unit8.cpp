#include "Unit8.h"

#include "shell/loader/FormLoader.h"

TForm8 *Form8 = nullptr;

TForm8::TForm8() : TForm(QStringLiteral("TFORM8"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm8::Button1Click()
{
    Form8->Close();
}
