#include "shell/pictures/StreamedPicture.h"

#include "shell/pictures/PictureStore.h"
#include "shell/base/Platform.h"

#include <QPainter>

#include <algorithm>

namespace shell {

namespace {

bool isJpeg(const QByteArray &d)
{
    return d.startsWith(QByteArray("\xff\xd8", 2));
}

} // namespace

std::optional<StreamedPicture> StreamedPicture::find(const QString &file)
{
    StreamedPicture picture;
    picture.m_file = file;
    const BuiltInBytes data = builtInBytes(file);
    if (isJpeg(data.bytes)) {
        // Decoded once through to check it, a row at a time.
        picture.m_kind = Picture::Jpeg;
        picture.m_size = decodeJpegRows(data.bytes, nullptr, nullptr);
        return picture;
    }
    if (!data.inPlace || !data.bytes.startsWith("BM"))
        return std::nullopt;
    const BitmapRows rows = bitmapRows(data.bytes);
    if (rows.bits != 24)
        return std::nullopt;
    picture.m_kind = Picture::Bitmap;
    picture.m_rows = data.inPlace + rows.first;
    picture.m_stride = rows.stride;
    picture.m_size = rows.size;
    picture.m_topDown = rows.topDown;
    return picture;
}

void StreamedPicture::draw(QPainter &painter, QPoint at, const QRect &area) const
{
    const int top = std::max(0, area.top() - at.y());
    const int bottom = std::min(m_size.height() - 1, area.bottom() - at.y());
    if (top > bottom)
        return;
    if (m_kind == Picture::Jpeg) {
        drawJpegRows(painter, at, top, bottom);
        return;
    }
    // Rows are drawn in the order they are stored, so that the pages behind
    // them can be given back as they are passed.
    const auto stored = [this](int y) { return m_topDown ? y : m_size.height() - 1 - y; };
    const int first = std::min(stored(top), stored(bottom));
    const int last = std::max(stored(top), stored(bottom));
    constexpr qint64 Batch = 64 * 1024;
    const uchar *passed = m_rows + m_stride * first;
    for (int row = first; row <= last; ++row) {
        const uchar *bytes = m_rows + m_stride * row;
        const QImage line(bytes, m_size.width(), 1, m_stride, QImage::Format_BGR888);
        painter.drawImage(at + QPoint(0, stored(row)), line);
        if (bytes + m_stride - passed >= Batch) {
            platform().giveBackReadPages(passed, bytes + m_stride);
            passed = bytes + m_stride;
        }
    }
    platform().giveBackReadPages(passed, m_rows + m_stride * (last + 1));
}

void StreamedPicture::drawJpegRows(QPainter &painter, QPoint at, int top, int bottom) const
{
    // The picture is decoded through, and the rows from `top` to `bottom`
    // drawn as they come. A packed resource is unpacked for the time of one
    // drawing: JPEG data packs no smaller than it is, so it is seldom
    // stored packed.
    struct Target
    {
        QPainter *painter;
        QPoint at;
        int top;
        int bottom;
    } target{&painter, at, top, bottom};
    const JpegRowDone rowDone = [](void *t, const QImage &line, int y) {
        auto *target = static_cast<Target *>(t);
        if (y >= target->top && y <= target->bottom)
            target->painter->drawImage(target->at + QPoint(0, y), line);
    };
    decodeJpegRows(builtInBytes(m_file).bytes, rowDone, &target);
}

} // namespace shell
