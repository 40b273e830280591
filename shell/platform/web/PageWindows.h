#pragma once

namespace shell {

// In a web page, where no window manager or accessibility bridge can tell
// what the program shows, the page's script can ask the program itself:
// the module's _zakhod_windows() returns its windows on screen, topmost
// first, as JSON (title, frame and client rectangles, whether active, the
// component with its focus, what a field holds and where its caret is,
// whether a check box or an option is checked, and a menu's entries with
// where each lies).
// _zakhod_takes_text_at(x, y) says whether a press there lands in a field
// that takes text, for the page to bring up a phone's keyboard in time.
void offerWindowListToPage();

} // namespace shell
