#pragma once

#include "shell/window/Form.h"
#include "shell/loader/FormLoader.h"

#include <QString>

#include <map>

// A window built from a description given in the test, with handlers given
// as lambdas, so that the window model can be tried on small windows.
class Fixture : public shell::TForm
{
public:
    Fixture(const QString &resource, const QString &text, const shell::HandlerTable &handlers = {})
        : TForm(resource)
    {
        shell::loadForm(this, text, handlers);
    }

    // A description resource of the test executable (":/forms/NAME").
    Fixture(const QString &resource, const shell::HandlerTable &handlers)
        : TForm(resource)
    {
        shell::loadForm(this, handlers);
    }
};
