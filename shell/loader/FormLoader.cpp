#include "shell/loader/FormLoader.h"

#include "shell/loader/ComponentKinds.h"
#include "shell/description/Description.h"
#include "shell/loader/FormBuilder.h"

#include <QFile>

namespace shell {

void loadForm(TForm *form, const HandlerTable &handlers)
{
    QFile file(QStringLiteral(":/forms/") + form->resourceName());
    if (!file.open(QIODevice::ReadOnly))
        throw LoadError(form->resourceName(), 0, QString(),
                        QStringLiteral("window description missing from the executable"));
    loadForm(form, QString::fromUtf8(file.readAll()), handlers);
}

void loadForm(TForm *form, const QString &text, const HandlerTable &handlers)
{
    const Node root = parseDescription(form->resourceName(), text);
    FormBuilder(form, root, handlers, componentKinds()).build();
}

} // namespace shell
