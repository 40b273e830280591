#include "Unit2.h"

#include "Unit3.h"
#include "Unit4.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2()
    : TForm(QStringLiteral("TFORM2"),
            {
                SHELL_HANDLER(TForm2, Button1Click),
                SHELL_HANDLER(TForm2, Button2Click),
                SHELL_HANDLER(TForm2, Button3Click),
                SHELL_HANDLER(TForm2, N1Click),
                SHELL_HANDLER(TForm2, N2Click),
                SHELL_HANDLER(TForm2, N4Click),
                SHELL_HANDLER(TForm2, N5Click),
            })
{
    SHELL_FIND(Label7);
    SHELL_FIND(Label8);
    SHELL_FIND(Label9);
}

void TForm2::Button1Click()
{
    Form4->ShowModal();
}

void TForm2::Button2Click()
{
    Label8->show();
    Label7->hide();
    Label9->show();
}

void TForm2::Button3Click()
{
    Label7->show();
    Label8->hide();
    Label9->hide();
    Form3->ShowModal();
}

void TForm2::N1Click()
{
    Form4->ShowModal();
}

void TForm2::N2Click()
{
    // FIXME: opens the picture window once that window exists.
}

void TForm2::N4Click()
{
    // FIXME: opens the author window once that window exists.
}

void TForm2::N5Click()
{
    // FIXME: opens the not-working window once that window exists.
}
