#include "Unit11.h"

#include "shell/loader/FormLoader.h"

TForm11 *Form11 = nullptr;

TForm11::TForm11() : TForm(QStringLiteral("TFORM11"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm11::Button1Click()
{
    Form11->Close();
}
