#pragma once

// What the program needs of the desktop session around it: a display to
// show its windows on, and an orderly end when the session asks for one.

namespace shell {

// Call before the QApplication is made. Should the toolkit find no display
// to start on, the program ends with a short message naming the display it
// tried, and status 1, instead of the toolkit's abort. What the toolkit
// says while it starts is held back until it is known to have started.
void watchPlatformStart(int argc, char **argv);
// Call once the QApplication is made: the messages held back go out.
void platformStarted();

// SIGTERM, SIGINT and SIGHUP become the program's end request: the open
// modal windows close innermost first and the program exits with status 0.
// The handler only writes to a pipe that the event loop reads. A signal the
// program was started with ignored stays ignored. Call once the application
// object exists.
void endOnSignals();

// On Windows, a key press that follows a release the program never saw is
// taken for the key's repeat, which buttons ignore; the missing release is
// supplied first. Does nothing elsewhere. Call once the application exists.
void mendLostKeyReleases();

} // namespace shell
