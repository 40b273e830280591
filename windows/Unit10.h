#pragma once

#include "shell/window/Form.h"

// The warning that cancelling the reinstall has left the system unusable.
class TForm10 : public shell::TForm
{
    Q_OBJECT
public:
    TForm10();

private:
    void Button1Click();
};

extern TForm10 *Form10;
