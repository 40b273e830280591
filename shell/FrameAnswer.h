#pragma once

class QWindow;

namespace shell {

// On native Wayland, returns once the compositor has answered the last frame
// drawn into `window`, or after a tenth of a second; anywhere else, at once.
// A window is hidden right after it, so that the hiding never meets that
// answer inside the toolkit (FrameAnswer.cpp says why it would).
// FIXME: the windows the toolkit makes and hides by itself (a drop-down's
// list, hints, the error report's message box) do not wait.
void awaitFrameAnswer(QWindow *window);

} // namespace shell
