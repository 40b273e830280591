#include "Accessibility.h"

#include "Components.h"
#include "Form.h"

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
    if (auto *image = qobject_cast<TImage *>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    if (auto *bevel = qobject_cast<TBevel *>(object))
        return new QAccessibleWidget(bevel, QAccessible::Grouping);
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
