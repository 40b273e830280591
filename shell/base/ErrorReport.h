#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

namespace shell {

// The error a handler raises through the window operations; reported by
// the error report, never passed on to Qt.
class EInvalidOperation : public std::runtime_error
{
public:
    explicit EInvalidOperation(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// Runs an event handler; an error it raises is reported, never passed on.
void invoke(const std::function<void()> &handler);
// Shows the report of a handler's error in a modal message box.
void ShowException(const QString &message);
// The error report's text: the message with a full stop added when its
// last character comes after "." in character order.
QString reportText(const QString &message);
// Where the report boxes take their title from: the application's title.
void setReportTitle(std::function<QString()> title);

// Reports a resource that cannot be loaded, on standard error and in a
// message box: the program cannot go on.
void reportLoadError(const std::exception &error);

} // namespace shell
