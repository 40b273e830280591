#pragma once

#include "shell/pictures/PictureDecoding.h"

#include <QByteArray>
#include <QString>

namespace shell {

// A picture's bytes as the executable holds them: where they lie when
// stored as they are (`inPlace`), or else unpacked into memory.
struct BuiltInBytes
{
    QByteArray bytes;
    const uchar *inPlace = nullptr;
};
// Throws PictureError when no picture of this file name is built in.
BuiltInBytes builtInBytes(const QString &file);

// The picture built into the executable under this file name, decoded the
// first time it is asked for and kept while anything holds it.
Picture resourcePicture(const QString &file);

// Lets go of the decoded pictures that nothing holds any more.
void forgetUnusedPictures();

// The same, once the event loop comes round: a window built and shown
// straight away, as the first one is, takes its pictures up again before
// then, and they are not decoded twice.
void forgetUnusedPicturesSoon();

} // namespace shell
