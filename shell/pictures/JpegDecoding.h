#pragma once

// JPEG pictures, read through libjpeg.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace shell {

// Decodes a JPEG picture whole; throws PictureError naming what is wrong.
QImage decodeJpeg(const QByteArray &data);

// Decodes a JPEG picture one row at a time into the same line of three
// bytes a pixel, handing the line to `rowDone` with its row number each
// time; returns the picture's size.
using JpegRowDone = void (*)(void *target, const QImage &line, int y);
QSize decodeJpegRows(const QByteArray &data, JpegRowDone rowDone, void *target);

} // namespace shell
