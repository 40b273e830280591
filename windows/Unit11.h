#pragma once

#include "shell/window/Form.h"

// The second mock reinstall window, opened exactly over the first, at 25.
class TForm11 : public shell::TForm
{
    Q_OBJECT
public:
    TForm11();

private:
    void Button1Click();
};

extern TForm11 *Form11;
