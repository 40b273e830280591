#pragma once

#include "JpegDecoding.h"
#include "PictureError.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

namespace shell {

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

// Each decoder throws PictureError naming what is wrong with the data;
// the JPEG decoders are in JpegDecoding.h.
QImage decodeBitmap(const QByteArray &data);
QList<QImage> decodeIcon(const QByteArray &data);

// Decides the kind by the data's signature. Data of the caller's own in
// `own` (the same bytes as `data`) may become a bitmap's image itself,
// with no copy made.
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
