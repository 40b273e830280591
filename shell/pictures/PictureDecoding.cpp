#include "shell/pictures/PictureDecoding.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>


namespace shell {

namespace {

quint16 u16(const QByteArray &d, qsizetype at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

quint32 u32(const QByteArray &d, qsizetype at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

void need(const QByteArray &d, qint64 end, const char *what)
{
    if (end > d.size())
        throw PictureError(std::string("truncated ") + what);
}

qint64 rowBytes(qint64 width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

// Where the parts of a device-independent bitmap lie, read from its header.
struct DibLayout
{
    qint32 width = 0;
    qint32 height = 0;  // of the colour rows
    int bits = 0;
    bool topDown = false;
    qint64 pos = 0;  // the first stored row
    qint64 stride = 0;
    qint64 maskStride = 0;
    QList<QRgb> palette;
};

// Reads the header and palette of a device-independent bitmap starting at
// `at` and checks that its pixels are all there. With `withMask` the height
// in the header counts the colour rows and the 1-bit transparency mask that
// follows them, as icons store it. A bitmap file says where its pixels
// start (`pixelOffset`); an icon image has them right after its palette.
DibLayout readDib(const QByteArray &d, qsizetype at, bool withMask, qint64 pixelOffset)
{
    need(d, at + 40, "bitmap header");
    const quint32 headerSize = u32(d, at);
    if (headerSize < 40)
        throw PictureError("unsupported bitmap header");
    DibLayout dib;
    dib.width = qint32(u32(d, at + 4));
    dib.height = qint32(u32(d, at + 8));
    dib.bits = u16(d, at + 14);
    const quint32 compression = u32(d, at + 16);
    quint32 colours = u32(d, at + 32);
    if (compression != 0)
        throw PictureError("compressed bitmaps are not supported");
    if (dib.width <= 0 || dib.width > 4096 || dib.height == 0 || dib.height < -4096 || dib.height > 8192)
        throw PictureError("bad bitmap size");
    dib.topDown = dib.height < 0;
    dib.height = dib.topDown ? -dib.height : dib.height;
    if (withMask) {
        if (dib.height % 2 != 0 || dib.topDown)
            throw PictureError("bad icon image height");
        dib.height /= 2;
    }
    if (dib.bits != 4 && dib.bits != 8 && dib.bits != 24 && dib.bits != 32)
        throw PictureError("unsupported bit depth " + std::to_string(dib.bits));
    if (dib.bits <= 8 && colours == 0)
        colours = 1u << dib.bits;
    if (dib.bits <= 8 && colours > (1u << dib.bits))
        throw PictureError("bad palette size");
    qint64 pos = at + headerSize;
    if (dib.bits <= 8) {
        need(d, pos + qint64(colours) * 4, "palette");
        dib.palette.resize(colours);
        for (quint32 i = 0; i < colours; ++i) {
            const auto *p = reinterpret_cast<const uchar *>(d.constData() + pos + i * 4);
            dib.palette[i] = qRgb(p[2], p[1], p[0]);
        }
        pos += qint64(colours) * 4;
    }
    if (pixelOffset >= 0) {
        if (pixelOffset < pos)
            throw PictureError("bad pixel data offset");
        pos = pixelOffset;
    }
    dib.pos = pos;
    dib.stride = rowBytes(dib.width, dib.bits);
    dib.maskStride = rowBytes(dib.width, 1);
    need(d, pos + dib.stride * dib.height + (withMask ? dib.maskStride * dib.height : 0), "pixel data");
    return dib;
}

// Decodes a device-independent bitmap starting at `at` (see readDib).
QImage decodeDib(const QByteArray &d, qsizetype at, bool withMask, qint64 pixelOffset = -1, QByteArray *own = nullptr)
{
    const DibLayout dib = readDib(d, at, withMask, pixelOffset);
    const qint32 width = dib.width, height = dib.height;
    const int bits = dib.bits;
    const bool topDown = dib.topDown;
    const qint64 pos = dib.pos, stride = dib.stride, maskStride = dib.maskStride;
    const QList<QRgb> &palette = dib.palette;

    // A bitmap of 24 bits a pixel keeps them as they are, three bytes in the
    // same order, rather than spread over four. Data of its own (`own`, the
    // same bytes as `d`) becomes the image itself: its rows put top first
    // and moved to its start, where they are aligned as the image needs.
    if (bits == 24 && !withMask && own) {
        auto *bytes = reinterpret_cast<uchar *>(own->data());
        if (!topDown)
            for (int y = 0; y < height / 2; ++y)
                std::swap_ranges(bytes + pos + stride * y, bytes + pos + stride * (y + 1),
                                 bytes + pos + stride * (height - 1 - y));
        std::memmove(bytes, bytes + pos, size_t(stride * height));
        auto *kept = new QByteArray(std::move(*own));
        return QImage(bytes, width, height, stride, QImage::Format_BGR888,
                      [](void *data) { delete static_cast<QByteArray *>(data); }, kept);
    }
    if (bits == 24 && !withMask) {
        QImage image(width, height, QImage::Format_BGR888);
        for (int y = 0; y < height; ++y) {
            const int row = topDown ? y : height - 1 - y;
            std::memcpy(image.scanLine(y), d.constData() + pos + stride * row, size_t(width) * 3);
        }
        return image;
    }
    QImage image(width, height, withMask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Each depth has its own loop: this runs for every pixel of every icon
    // image as the first window is built.
    QRgb colours[256] = {};
    std::copy(palette.cbegin(), palette.cend(), colours);
    const int known = int(palette.size());
    const auto *data = reinterpret_cast<const uchar *>(d.constData());
    const qsizetype bytesPerLine = image.bytesPerLine();
    uchar *bits0 = image.bits();
    for (int y = 0; y < height; ++y) {
        const int row = topDown ? y : height - 1 - y;
        const uchar *src = data + pos + stride * row;
        auto *dst = reinterpret_cast<QRgb *>(bits0 + bytesPerLine * y);
        int worst = 0;
        switch (bits) {
        case 32:
        case 24: {
            const int step = bits / 8;
            for (int x = 0; x < width; ++x, src += step)
                dst[x] = qRgb(src[2], src[1], src[0]);
            break;
        }
        case 8:
            for (int x = 0; x < width; ++x) {
                worst = std::max(worst, int(src[x]));
                dst[x] = colours[src[x]];
            }
            break;
        default:  // two pixels a byte, the first in the high half
            for (int x = 0; x + 1 < width; x += 2) {
                const int high = src[x / 2] >> 4, low = src[x / 2] & 0x0f;
                worst = std::max(worst, std::max(high, low));
                dst[x] = colours[high];
                dst[x + 1] = colours[low];
            }
            if (width % 2) {
                const int high = src[width / 2] >> 4;
                worst = std::max(worst, high);
                dst[width - 1] = colours[high];
            }
            break;
        }
        if (bits <= 8 && worst >= known)
            throw PictureError("palette index out of range");
        if (withMask) {
            // Eight pixels a byte; most bytes of a mask have none set.
            const uchar *mask = data + pos + stride * height + maskStride * row;
            for (int x = 0; x < width; x += 8) {
                const uchar clear = mask[x / 8];
                if (clear == 0xff && x + 8 <= width)
                    std::fill_n(dst + x, 8, 0);
                else
                    for (int i = 0; clear && i < 8 && x + i < width; ++i)
                        if (clear & (0x80 >> i))
                            dst[x + i] = 0;
            }
        }
    }
    return image;
}

} // namespace

namespace {

QImage decodeBitmap(const QByteArray &d, QByteArray *own)
{
    need(d, 14, "bitmap file header");
    if (d.at(0) != 'B' || d.at(1) != 'M')
        throw PictureError("not a bitmap");
    return decodeDib(d, 14, false, u32(d, 10), own);
}

struct IconEntry
{
    QSize size;
    quint32 offset = 0;
};

// The images an icon lists, each checked to lie within the data.
QList<IconEntry> iconDirectory(const QByteArray &d)
{
    need(d, 6, "icon header");
    if (u16(d, 0) != 0 || u16(d, 2) != 1)
        throw PictureError("not an icon");
    const int count = u16(d, 4);
    if (count == 0)
        throw PictureError("icon without images");
    need(d, 6 + count * 16, "icon directory");
    QList<IconEntry> entries;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + i * 16;
        const int width = uchar(d.at(entry)) ? uchar(d.at(entry)) : 256;
        const int height = uchar(d.at(entry + 1)) ? uchar(d.at(entry + 1)) : 256;
        const quint32 size = u32(d, entry + 8);
        const quint32 offset = u32(d, entry + 12);
        need(d, qint64(offset) + size, "icon image");
        if (d.mid(offset, 4) == QByteArray("\x89PNG", 4))
            throw PictureError("PNG-coded icon images are not supported");
        entries << IconEntry{QSize(width, height), offset};
    }
    return entries;
}

QImage decodeIconImage(const QByteArray &d, const IconEntry &entry)
{
    QImage image = decodeDib(d, entry.offset, true);
    if (image.size() != entry.size)
        throw PictureError("icon image size differs from its directory entry");
    return image;
}

// A component draws an icon in the standard icon size (32 pixels) in the
// most colours; only that image of it is decoded.
QImage decodeDrawnIconImage(const QByteArray &d)
{
    const QList<IconEntry> entries = iconDirectory(d);
    IconEntry drawn = entries.first();
    for (const IconEntry &entry : entries)
        if (entry.size == QSize(32, 32))
            drawn = entry;  // icons list their images from fewest to most colours
    return decodeIconImage(d, drawn);
}

} // namespace

Picture decodePicture(const QByteArray &data, QByteArray *own)
{
    Picture picture;
    if (data.startsWith("BM")) {
        picture.kind = Picture::Bitmap;
        picture.drawn = decodeBitmap(data, own);
    } else if (data.startsWith(QByteArray("\xff\xd8", 2))) {
        picture.kind = Picture::Jpeg;
        picture.drawn = decodeJpeg(data);
    } else if (data.startsWith(QByteArray("\0\0\1\0", 4))) {
        picture.kind = Picture::Icon;
        picture.drawn = decodeDrawnIconImage(data);
    } else {
        throw PictureError("unknown picture format");
    }
    return picture;
}

QImage decodeBitmap(const QByteArray &d)
{
    return decodeBitmap(d, nullptr);
}

QList<QImage> decodeIcon(const QByteArray &d)
{
    QList<QImage> images;
    for (const IconEntry &entry : iconDirectory(d))
        images << decodeIconImage(d, entry);
    return images;
}

BitmapRows bitmapRows(const QByteArray &d)
{
    need(d, 14, "bitmap file header");
    if (d.at(0) != 'B' || d.at(1) != 'M')
        throw PictureError("not a bitmap");
    const DibLayout dib = readDib(d, 14, false, u32(d, 10));
    return {QSize(dib.width, dib.height), dib.bits, dib.pos, dib.stride, dib.topDown};
}

} // namespace shell
