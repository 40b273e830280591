#pragma once

#include <QString>

#include <stdexcept>

namespace shell {

// Everything that goes wrong while the program loads what it is built from
// (a window's description, a face, a picture) ends up here: the resource,
// the line and the item it concerns.
class LoadError : public std::runtime_error
{
public:
    LoadError(const QString &resource, int line, const QString &item, const QString &message);
    QString resource, item, message;
    int line;
};

} // namespace shell
