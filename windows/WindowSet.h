#pragma once

namespace shell {
class TApplication;
}

// Creates every window of the program, hidden, in the program's order; the
// first becomes the main window. Throws shell::LoadError on a broken
// description or picture.
void createWindows(shell::TApplication &application);
