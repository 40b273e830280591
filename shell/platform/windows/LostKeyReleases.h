#pragma once

namespace shell {

// On Windows, a key press that follows a release the program never saw is
// taken for the key's repeat, which buttons ignore; the missing release is
// supplied first. Call once the application exists.
void mendLostKeyReleases();

} // namespace shell
