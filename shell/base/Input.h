#pragma once

#include <QEvent>

namespace shell {

// What the user does to the windows, by the toolkit's event types: the one
// list of what counts as input.
enum class Input {
    None,         // not input
    Motion,       // the pointer passing over a window
    Button,       // a mouse button pressed, released or double-clicked
    Wheel,
    Key,          // a key pressed or released
    MenuRequest,  // a context menu asked for
    Other,        // touch, tablet and shortcut events
};

Input inputOf(QEvent::Type type);

// A press, a key or a menu request: what can start a handler. The pointer
// merely passing over a window is not.
inline bool isUserAction(QEvent::Type type)
{
    const Input input = inputOf(type);
    return input != Input::None && input != Input::Motion;
}

} // namespace shell
