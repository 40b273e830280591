#pragma once

class QWindow;

namespace shell {

// Returns once the compositor has answered the last frame drawn into
// `window`, or after a tenth of a second. A window is hidden right after
// it, so that the hiding never meets that answer inside the toolkit
// (FrameAnswer.cpp says why it would).
void awaitFrameAnswer(QWindow *window);

// From now on holds the hiding of every window, those the toolkit makes
// and hides by itself among them (a drop-down's list, hints, menus, message
// boxes), until its frame answer has come; a window deleted or destroyed
// while shown is hidden first, and so held too. Called once the application
// object exists, before any window is shown.
void holdHidesForFrameAnswers();

// Returns once the compositor has read and answered all the program has
// asked of it, or at once when it is gone. The program asks this last
// before it ends: a compositor drops what a client that has hung up left
// unread, and the windows taken off one by one at the end would otherwise
// go all at once, or not be seen to go at all.
void awaitCompositorReading();

} // namespace shell
