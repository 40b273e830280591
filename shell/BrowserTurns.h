#pragma once

namespace shell {

// In a web page the program runs on the browser's one thread, and while it
// works the page can draw nothing and answer no touch. Start-up gives the
// browser a turn between its larger steps, so that none of them holds the
// page for long. Elsewhere this does nothing.
void giveBrowserATurn();

} // namespace shell
