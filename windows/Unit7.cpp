#include "Unit7.h"

#include "shell/loader/FormLoader.h"

#include "Unit6.h"

TForm7 *Form7 = nullptr;

TForm7::TForm7() : TForm(QStringLiteral("TFORM7"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm7::Button1Click()
{
    Form7->Close();
    Form6->Close();
}
