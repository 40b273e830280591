#pragma once

// The display the program needs to show its windows on.

namespace shell {

// Call before the QApplication is made. Should the toolkit find no display
// to start on, the program ends with a short message naming the display it
// tried, and status 1, instead of the toolkit's abort. What the toolkit
// says while it starts is held back until it is known to have started.
void watchPlatformStart(int argc, char **argv);
// Call once the QApplication is made: the messages held back go out.
void platformStarted();

} // namespace shell
