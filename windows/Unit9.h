#pragma once

#include "shell/window/Form.h"

// The first mock reinstall window; its bar stands at 15 and never moves.
class TForm9 : public shell::TForm
{
    Q_OBJECT
public:
    TForm9();

private:
    void Button1Click();
};

extern TForm9 *Form9;
