#pragma once

// Where the program learns which system it shows its windows on: the one
// place that chooses among the systems under platform/, as the build has
// them and as the toolkit has started.

namespace shell {

// Call before the application object is made: what the system needs before
// the toolkit starts.
void prepareToolkitStart(int argc, char **argv);
// Call once it is made.
void toolkitStarted();

} // namespace shell
