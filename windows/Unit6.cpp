#include "Unit6.h"

#include "shell/loader/FormLoader.h"

#include "Unit7.h"

TForm6 *Form6 = nullptr;

TForm6::TForm6() : TForm(QStringLiteral("TFORM6"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm6::Button1Click()
{
    Form7->ShowModal();
}
