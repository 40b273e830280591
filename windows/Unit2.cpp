#include "Unit2.h"

#include "shell/loader/FormLoader.h"

#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit8.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2() : TForm(QStringLiteral("TFORM2"))
{
    shell::loadForm(this, {
                              SHELL_HANDLER(Button1Click),
                              SHELL_HANDLER(Button2Click),
                              SHELL_HANDLER(Button3Click),
                              SHELL_HANDLER(N1Click),
                              SHELL_HANDLER(N2Click),
                              SHELL_HANDLER(N4Click),
                              SHELL_HANDLER(N5Click),
                          });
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
    Form5->ShowModal();
}

void TForm2::N4Click()
{
    Form6->ShowModal();
}

void TForm2::N5Click()
{
    Form8->ShowModal();
}
