#include "Unit9.h"

#include "shell/loader/FormLoader.h"

#include "Unit10.h"

TForm9 *Form9 = nullptr;

TForm9::TForm9() : TForm(QStringLiteral("TFORM9"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm9::Button1Click()
{
    Form10->ShowModal();
}
