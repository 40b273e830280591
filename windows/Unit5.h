#pragma once

#include "shell/window/Form.h"

// The punch line: a frameless picture calling the user a lamer; its own menu closes it.
class TForm5 : public shell::TForm
{
    Q_OBJECT
public:
    TForm5();

private:
    void N1Click();
};

extern TForm5 *Form5;
