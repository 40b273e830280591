#include "Unit1.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1() : TForm(QStringLiteral("TFORM1"), {SHELL_HANDLER(TForm1, Button1Click)}) {}

void TForm1::Button1Click()
{
    Form1->Close();
}
