#pragma once

#include "shell/pictures/PictureDecoding.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

namespace shell {

// A picture drawn from the executable a row at a time and never held
// decoded in memory: a JPEG picture, decoded again at each drawing, or a
// bitmap of 24 bits a pixel that the executable stores as it is, not packed,
// read from where it lies. The picture window's bitmap decoded would take
// 0.7 MiB beside the window's own image of the same size.
class StreamedPicture
{
public:
    // The picture built in under this file name, if it can be drawn so.
    // It is checked as decoding checks it (throws PictureError).
    static std::optional<StreamedPicture> find(const QString &file);

    QSize size() const { return m_size; }
    // Draws the rows that fall in `area` with the picture's top-left corner
    // at `at`, both in the painter's coordinates.
    void draw(QPainter &painter, QPoint at, const QRect &area) const;

private:
    void drawJpegRows(QPainter &painter, QPoint at, int top, int bottom) const;

    QString m_file;
    Picture::Kind m_kind = Picture::Bitmap;
    QSize m_size;
    const uchar *m_rows = nullptr;  // a bitmap's row stored first
    qint64 m_stride = 0;
    bool m_topDown = false;
};

} // namespace shell
