#pragma once

#include "shell/window/Form.h"

// The author window with a quiz whose every answer is wrong.
class TForm6 : public shell::TForm
{
    Q_OBJECT
public:
    TForm6();

private:
    void Button1Click();
};

extern TForm6 *Form6;
