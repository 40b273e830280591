#include "shell/base/LoadError.h"

namespace shell {

LoadError::LoadError(const QString &resource_, int line_, const QString &item_, const QString &message_)
    : std::runtime_error(QStringLiteral("%1, line %2, %3: %4")
                             .arg(resource_)
                             .arg(line_)
                             .arg(item_.isEmpty() ? QStringLiteral("-") : item_, message_)
                             .toStdString())
    , resource(resource_)
    , item(item_)
    , message(message_)
    , line(line_)
{
}

} // namespace shell
