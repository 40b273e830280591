#pragma once

// Giving the keyboard to one of the program's windows.

class QWidget;

namespace shell {

// Raises the window and asks for it to be the active one, as the answer to
// what the user just did (Platform::beforeActivation makes it one that a
// window manager guarding against focus stealing lets through).
void activateNow(QWidget *window);

} // namespace shell
