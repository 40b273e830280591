#pragma once

class QStyle;

namespace shell {

// The toolkit's Fusion style with the program's own rules on top: hint
// delays, drop-down lists, windows beneath a modal one drawn as in use, and
// texts in windows that read right to left. The caller owns it.
QStyle *createProgramStyle();

} // namespace shell
