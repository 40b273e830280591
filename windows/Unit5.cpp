#include "Unit5.h"

TForm5 *Form5 = nullptr;

TForm5::TForm5() : TForm(QStringLiteral("TFORM5"), {SHELL_HANDLER(TForm5, N1Click)}) {}

void TForm5::N1Click()
{
    Form5->Close();
}
