#pragma once

#include "shell/window/Form.h"

// The dial-up window: the main window of the program.
class TForm2 : public shell::TForm
{
    Q_OBJECT
public:
    TForm2();

    shell::TLabel *Label7 = nullptr;
    shell::TLabel *Label8 = nullptr;
    shell::TLabel *Label9 = nullptr;

private:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void N1Click();
    void N2Click();
    void N4Click();
    void N5Click();
};

extern TForm2 *Form2;
