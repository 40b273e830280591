#pragma once

#include "shell/window/Form.h"

// "Fatal Error!": claims the computer tried to dial without a line.
class TForm3 : public shell::TForm
{
    Q_OBJECT
public:
    TForm3();

private:
    void Button1Click();
};

extern TForm3 *Form3;
