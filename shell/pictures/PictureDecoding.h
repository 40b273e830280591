#pragma once

#include "shell/pictures/JpegDecoding.h"
#include "shell/pictures/PictureError.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

namespace shell {

// A picture as a window description carries it, decoded. Bitmaps and JPEG
// pictures are opaque; an icon keeps its transparent parts.
struct Picture
{
    enum Kind { Bitmap, Icon, Jpeg };
    Kind kind = Bitmap;
    // The image drawn: for an icon, which holds several, the one of the
    // standard icon size (32 pixels) in the most colours.
    QImage drawn;
    QImage image() const { return drawn; }
};

// Each decoder throws PictureError naming what is wrong with the data;
// the JPEG decoders are in JpegDecoding.h.
QImage decodeBitmap(const QByteArray &data);
QList<QImage> decodeIcon(const QByteArray &data);  // every image, in the icon's order

// Decides the kind by the data's signature; of an icon only the image
// drawn is decoded. Data of the caller's own in `own` (the same bytes as
// `data`) may become a bitmap's image itself, with no copy made.
Picture decodePicture(const QByteArray &data, QByteArray *own = nullptr);

// Where the rows of a bitmap file lie, checked as decoding checks them.
struct BitmapRows
{
    QSize size;
    int bits = 0;
    qint64 first = 0;  // where the row stored first starts
    qint64 stride = 0;
    bool topDown = false;
};
BitmapRows bitmapRows(const QByteArray &data);

} // namespace shell
