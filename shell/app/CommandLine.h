#pragma once

// What the program answers on its command line before it looks for a display.

#include <optional>

namespace shell {

// Answers -h/--help and -v/--version on standard output, as command-line
// programs do, with no display needed; returns the exit status then, or
// nothing when the program is to start. Call before the QApplication is made.
std::optional<int> answerCommandLine(int argc, char **argv);

} // namespace shell
