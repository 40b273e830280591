#pragma once

class QRect;

namespace shell {

// The windows move with the desktop's middle when the desktop changes from
// `before` to `now`: a window centred on it stays centred, the windows keep
// where they stand to one another, and a hidden one comes back where it
// would have stood.
void moveWindowsWithDesktop(const QRect &before, const QRect &now);

// In a web page the page is the desktop, and it changes size when a phone
// is turned or the browser's window resized; once the new size has held for
// a moment, the program's windows move with it (moveWindowsWithDesktop), as
// no window manager is there to place them. On a desktop, its window
// manager does, and this does nothing.
void followPageResizes();

} // namespace shell
