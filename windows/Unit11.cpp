#include "Unit11.h"

TForm11 *Form11 = nullptr;

TForm11::TForm11() : TForm(QStringLiteral("TFORM11"), {SHELL_HANDLER(TForm11, Button1Click)}) {}

void TForm11::Button1Click()
{
    Form11->Close();
}
