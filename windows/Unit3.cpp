#include "Unit3.h"

#include "shell/loader/FormLoader.h"

#include "Unit9.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3() : TForm(QStringLiteral("TFORM3"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm3::Button1Click()
{
    Form3->Close();
    Form9->ShowModal();
}
