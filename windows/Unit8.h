#pragma once

#include "shell/window/Form.h"

// "Неумный, да?": the admission that none of it works.
class TForm8 : public shell::TForm
{
    Q_OBJECT
public:
    TForm8();

private:
    void Button1Click();
};

extern TForm8 *Form8;
