#include "shell/window/WindowsBeneath.h"

namespace shell {

WindowsBeneath::WindowsBeneath(const QList<QWidget *> &windows, const QWidget *modal)
{
    // Disabling takes a window's focus away; each keeps its own focused
    // component to get it back, whether or not it was the active window
    // when the modal one opened.
    for (QWidget *window : windows) {
        if (window != modal && window->isVisible() && window->isEnabled()) {
            m_disabled.emplaceBack(window, window->focusWidget());
            window->setEnabled(false);
        }
    }
}

void WindowsBeneath::giveBack()
{
    for (const auto &[window, held] : std::as_const(m_disabled)) {
        if (!window)
            continue;
        window->setEnabled(true);
        if (held && held != window && !window->focusWidget())
            held->setFocus(Qt::ActiveWindowFocusReason);
    }
    m_disabled.clear();
}

} // namespace shell
