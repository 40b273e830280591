#pragma once

namespace shell {

// SIGTERM, SIGINT and SIGHUP become the program's end request: the open
// modal windows close innermost first and the program exits with status 0.
// The handler only writes to a pipe that the event loop reads. A signal the
// program was started with ignored stays ignored. Call once the application
// object exists.
void endOnSignals();

} // namespace shell
