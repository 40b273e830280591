#pragma once

#include "Description.h"
#include "Form.h"

namespace shell {

// Builds a window's components from its parsed description, strictly: an
// unknown kind or setting, a bad value, a reference to a component or
// handler that does not exist, or a handler the description binds to no
// event throws LoadError naming the resource, the line and the item.
void loadForm(TForm *form, const Node &root, const HandlerTable &handlers);

} // namespace shell
