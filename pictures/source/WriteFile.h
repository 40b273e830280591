#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

// Writes a drawn picture, or says on standard error which tool could not.
inline bool writeFile(const char *tool, const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(path));
        return false;
    }
    return true;
}
