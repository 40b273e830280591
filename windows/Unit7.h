#pragma once

#include "shell/window/Form.h"

// The verdict of the quiz; its button closes it and the author window together.
class TForm7 : public shell::TForm
{
    Q_OBJECT
public:
    TForm7();

private:
    void Button1Click();
};

extern TForm7 *Form7;
