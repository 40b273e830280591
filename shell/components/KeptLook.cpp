#include "shell/components/KeptLook.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace shell {

bool keepLookInUse(QPalette &palette)
{
    bool changed = false;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        for (const QPalette::ColorGroup group : {QPalette::Disabled, QPalette::Inactive}) {
            if (palette.brush(group, r) != palette.brush(QPalette::Active, r)) {
                palette.setBrush(group, r, palette.brush(QPalette::Active, r));
                changed = true;
            }
        }
    }
    return changed;
}

void keepLookWhenDisabled(QWidget *window)
{
    // A window is given no palette of its own where the application's keeps
    // the look already, as the program's style makes it: the components
    // then share it, and with it the drawings the style keeps of them.
    QPalette look = window->palette();
    if (keepLookInUse(look))
        window->setPalette(look);
}

namespace {

bool changesWithInput(const QWidget *component)
{
    if (component->isWindow())
        return false;  // a window shows no hover of its own
    if (component->underMouse())
        return true;
    if (const auto *button = qobject_cast<const QAbstractButton *>(component); button && button->isDown())
        return true;
    const QList<QWidget *> own = component->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return std::any_of(own.cbegin(), own.cend(), [](const QWidget *w) { return w->isWindow() && w->isVisible(); });
}

} // namespace

bool lookKeptThrough(QEvent *event, QWidget *component)
{
    if (event->type() != QEvent::EnabledChange || changesWithInput(component))
        return false;
    // What else the toolkit does: telling assistive technology.
#if QT_CONFIG(accessibility)
    QAccessible::State state;
    state.disabled = true;
    QAccessibleStateChangeEvent change(component, state);
    QAccessible::updateAccessibility(&change);
#endif
    return true;
}

} // namespace shell
