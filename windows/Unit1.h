#pragma once

#include "shell/window/Form.h"

// A login window of an earlier version: created with the others, never shown.
class TForm1 : public shell::TForm
{
    Q_OBJECT
public:
    TForm1();

private:
    void Button1Click();
};

extern TForm1 *Form1;
