#include "Unit5.h"

#include "shell/loader/FormLoader.h"

TForm5 *Form5 = nullptr;

TForm5::TForm5() : TForm(QStringLiteral("TFORM5"))
{
    shell::loadForm(this, {SHELL_HANDLER(N1Click)});
}

void TForm5::N1Click()
{
    Form5->Close();
}
