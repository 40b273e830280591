#include "shell/app/Accessibility.h"

#include "shell/loader/ComponentKinds.h"
#include "shell/window/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace shell {

namespace {

QAccessibleInterface *programAccessible(const QString &className, QObject *object)
{
    // Called once per class of the object's ancestry, most derived first;
    // answer only for the object's own class.
    if (!object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *form = qobject_cast<TForm *>(object))
        return new QAccessibleWidget(form, QAccessible::Dialog);
    for (const auto &[name, kind] : componentKinds())
        if (kind.type == object->metaObject() && kind.role != QAccessible::NoRole && object->isWidgetType())
            return new QAccessibleWidget(static_cast<QWidget *>(object), kind.role);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(programAccessible);
    installed = true;
}

} // namespace shell
