#include "Unit10.h"

#include "shell/loader/FormLoader.h"

#include "Unit9.h"
#include "Unit11.h"

TForm10 *Form10 = nullptr;

TForm10::TForm10() : TForm(QStringLiteral("TFORM10"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm10::Button1Click()
{
    Form9->Close();
    Form10->Close();
    Form11->ShowModal();
}
