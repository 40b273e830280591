#include "shell/pictures/PictureStore.h"

#include "shell/pictures/LaterPictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QResource>
#include <QTimer>

namespace shell {

namespace {

// Pictures decoded and in use: six strips of one window share a picture.
QHash<QString, Picture> &decoded()
{
    static QHash<QString, Picture> pictures;
    return pictures;
}

} // namespace

BuiltInBytes builtInBytes(const QString &file)
{
    if (isLaterPicture(file)) {
        if (const auto bytes = laterPictureBytes(file))
            return *bytes;
        throw PictureError("picture not fetched yet");
    }
    const QResource resource(QStringLiteral(":/pictures/") + file);
    if (!resource.isValid())
        throw PictureError("picture missing from the executable");
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return {resource.uncompressedData(), nullptr};
    return {QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()),
            resource.data()};
}

Picture resourcePicture(const QString &file)
{
    if (const auto it = decoded().constFind(file); it != decoded().constEnd())
        return *it;
    // A picture stored as it is gets decoded where it lies, without a copy;
    // one unpacked into memory may become its own image.
    BuiltInBytes data = builtInBytes(file);
    const Picture picture = decodePicture(data.bytes, data.inPlace ? nullptr : &data.bytes);
    decoded().insert(file, picture);
    return picture;
}

void forgetUnusedPictures()
{
    // An image shared with no one but this list is used nowhere else.
    for (auto it = decoded().begin(); it != decoded().end();)
        it = it->drawn.isDetached() ? decoded().erase(it) : std::next(it);
}

void forgetUnusedPicturesSoon()
{
    static bool queued = false;
    if (!QCoreApplication::instance()) {
        forgetUnusedPictures();
        return;
    }
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        queued = false;
        forgetUnusedPictures();
    });
}

} // namespace shell
