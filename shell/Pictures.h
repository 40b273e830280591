#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <stdexcept>

class QPainter;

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

// The same, once the event loop comes round: a window built and shown
// straight away, as the first one is, takes its pictures up again before
// then, and they are not decoded twice.
void forgetUnusedPicturesSoon();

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
    QByteArray bytes() const;
    // Decodes every row, drawing those in `rows` (picture coordinates) when
    // there is a painter; returns the picture's size.
    static QSize decodeJpegRows(const QByteArray &data, QPainter *painter, QPoint at, const QRect &rows);

    QString m_path;
    Picture::Kind m_kind = Picture::Bitmap;
    QSize m_size;
    const uchar *m_rows = nullptr;  // a bitmap's row stored first
    qint64 m_stride = 0;
    bool m_topDown = false;
};

} // namespace shell
