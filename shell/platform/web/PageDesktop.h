#pragma once

namespace shell {

// In a web page the page is the desktop, and it changes size when a phone
// is turned or the browser's window resized; once the new size has held for
// a moment, the program's windows move with it (moveWindowsWithDesktop), as
// no window manager is there to place them.
void followPageResizes();

} // namespace shell
