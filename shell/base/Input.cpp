#include "shell/base/Input.h"

namespace shell {

Input inputOf(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseMove:
        return Input::Motion;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return Input::Button;
    case QEvent::Wheel:
        return Input::Wheel;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return Input::Key;
    case QEvent::ContextMenu:
        return Input::MenuRequest;
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return Input::Other;
    default:
        return Input::None;
    }
}

} // namespace shell
