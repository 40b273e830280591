#pragma once

#include "shell/loader/FormBuilder.h"

namespace shell {

// Every component kind a description may hold (ComponentKind: its builder,
// its class, its role for assistive technology, whether the window draws
// it, and what it changes to read right to left): a new kind is its class
// and one entry here, with its builder beside it.
const ComponentKinds &componentKinds();

} // namespace shell
