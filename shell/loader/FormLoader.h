#pragma once

#include "shell/window/Form.h"
#include "shell/loader/Handlers.h"

#include <QString>

namespace shell {

// Builds a window from its description, strictly: an unknown kind or
// setting, a bad value, a reference to a component or handler that does not
// exist, or a handler the description binds to no event throws LoadError
// naming the resource, the line and the item. The description is the
// window's own resource (":/forms/" and its resource name)...
void loadForm(TForm *form, const HandlerTable &handlers);
// ...or the text given, for descriptions made up elsewhere (the tests).
void loadForm(TForm *form, const QString &text, const HandlerTable &handlers);

} // namespace shell
