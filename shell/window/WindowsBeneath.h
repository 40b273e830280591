#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace shell {

// The windows beneath a modal one. Their input is taken away while it is
// open (they are disabled: QWidget::isEnabled() is false) and given back
// when it closes, each with the component it had focused. They keep the
// look they had in use all the same (KeptLook.h).
class WindowsBeneath
{
public:
    // Takes the input of every window of `windows` on screen that has it,
    // but `modal`'s.
    WindowsBeneath(const QList<QWidget *> &windows, const QWidget *modal);
    // Gives it back, and the focus to the component that had it, unless
    // the window has given its focus to another since.
    void giveBack();

private:
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> m_disabled;  // each window and its focus
};

} // namespace shell
