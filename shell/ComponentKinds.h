#pragma once

#include "FormBuilder.h"

namespace shell {

// Every component kind a description may hold, with its builder: a new kind
// is one entry here and one builder beside it.
const ComponentKinds &componentKinds();

} // namespace shell
