#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <stdexcept>

namespace shell {

class PictureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A picture as a window description carries it. Bitmaps and JPEG pictures
// are opaque; an icon holds several images and keeps its transparent parts.
struct Picture
{
    enum Kind { Bitmap, Icon, Jpeg };
    Kind kind = Bitmap;
    QList<QImage> images;  // one for bitmaps and JPEG pictures, every size for icons

    // The image drawn for the picture: for an icon the one of the standard
    // icon size (32 pixels) in the most colours.
    QImage image() const;
};

// Each decoder throws PictureError naming what is wrong with the data.
QImage decodeBitmap(const QByteArray &data);
QList<QImage> decodeIcon(const QByteArray &data);
QImage decodeJpeg(const QByteArray &data);

// Decides the kind by the data's signature.
Picture decodePicture(const QByteArray &data);

// The picture built into the executable under this file name, decoded the
// first time it is asked for and kept while anything holds it.
Picture resourcePicture(const QString &file);

// Lets go of the decoded pictures that nothing holds any more.
void forgetUnusedPictures();

} // namespace shell
