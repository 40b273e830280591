#pragma once

// Giving the keyboard to one of the program's windows.

class QWidget;

namespace shell {

// Raises the window and asks for it to be the active one, as the answer to
// what the user just did: on an X display the request carries the server's
// present time, so that a window manager that keeps windows from taking the
// focus away from a newer click sees this one as coming after it.
void activateNow(QWidget *window);

} // namespace shell
