#include "Unit4.h"

#include "shell/loader/FormLoader.h"

#include "Unit2.h"

TForm4 *Form4 = nullptr;

TForm4::TForm4() : TForm(QStringLiteral("TFORM4"))
{
    shell::loadForm(this, {SHELL_HANDLER(Button1Click)});
}

void TForm4::Button1Click()
{
    // The end request is queued first; this window, being modal, is only
    // marked and goes when the request unwinds its loop. Nothing follows:
    // opening it again here would only be refused while the program ends.
    Form2->Close();
    Form4->Close();
}
