#pragma once

#include "shell/window/Form.h"

// "Error!": claims the program cannot be closed, and its "ОК" ends it.
class TForm4 : public shell::TForm
{
    Q_OBJECT
public:
    TForm4();

private:
    void Button1Click();
};

extern TForm4 *Form4;
