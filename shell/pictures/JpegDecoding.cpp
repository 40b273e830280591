#include "shell/pictures/JpegDecoding.h"

#include "shell/pictures/JpegLibrary.h"
#include "shell/pictures/PictureError.h"

#include <csetjmp>
#include <cstring>
#include <string>

namespace shell {

namespace {

struct JpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void jpegFail(j_common_ptr info)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->escape, 1);
}

// libjpeg reports a truncated or corrupt stream only as a warning and then
// fills the rest with grey; a picture of ours must be whole, so warnings fail.
void jpegMessage(j_common_ptr info, int level)
{
    if (level < 0)
        jpegFail(info);
}

// Where a decoded JPEG picture's rows go: asked once the size is known,
// returns the first row and sets the distance between rows (0 when every
// row goes to the same place). Each row is handed on once decoded, if
// there is a `RowDone`.
using RowsFor = unsigned char *(*)(void *target, unsigned width, unsigned height, size_t *stride);
using RowDone = void (*)(void *target, unsigned y);

// Only plain data lives in this frame, so leaving it by longjmp is sound:
// `rowDone` has returned whenever libjpeg fails.
bool decodeJpegRaw(const unsigned char *data, unsigned long size, RowsFor rowsFor, RowDone rowDone, void *target,
                   char *message)
{
    const JpegLibrary &jpeg = jpegLibrary();
    jpeg_decompress_struct info;
    JpegErrorManager err;
    info.err = jpeg.stdError(&err.base);
    err.base.error_exit = jpegFail;
    err.base.emit_message = jpegMessage;
    if (setjmp(err.escape)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        jpeg.destroyDecompress(&info);
        return false;
    }
    jpeg.createDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
    jpeg.memorySource(&info, data, size);
    jpeg.readHeader(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg.startDecompress(&info);
    if (info.output_components != 3 || info.output_width > 8192 || info.output_height > 8192) {
        std::strncpy(err.message, "unsupported JPEG layout", JMSG_LENGTH_MAX);
        std::longjmp(err.escape, 1);
    }
    size_t stride = 0;
    unsigned char *rows = rowsFor(target, info.output_width, info.output_height, &stride);
    if (!rows) {
        std::strncpy(err.message, "out of memory", JMSG_LENGTH_MAX);
        std::longjmp(err.escape, 1);
    }
    while (info.output_scanline < info.output_height) {
        const unsigned y = info.output_scanline;
        JSAMPROW row = rows + stride * y;
        jpeg.readScanlines(&info, &row, 1);
        if (rowDone)
            rowDone(target, y);
    }
    jpeg.finishDecompress(&info);
    jpeg.destroyDecompress(&info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray &d)
{
    // libjpeg writes three bytes a pixel, red first: the image's own layout.
    QImage image;
    const RowsFor rowsFor = [](void *target, unsigned width, unsigned height, size_t *stride) -> unsigned char * {
        auto *image = static_cast<QImage *>(target);
        *image = QImage(int(width), int(height), QImage::Format_RGB888);
        *stride = size_t(image->bytesPerLine());
        return image->isNull() ? nullptr : image->bits();
    };
    char message[JMSG_LENGTH_MAX] = {};
    if (!decodeJpegRaw(reinterpret_cast<const unsigned char *>(d.constData()), (unsigned long)d.size(), rowsFor,
                       nullptr, &image, message))
        throw PictureError(std::string("JPEG: ") + message);
    return image;
}

QSize decodeJpegRows(const QByteArray &d, JpegRowDone rowDone, void *target)
{
    // Every row is decoded into the same line and handed on from there.
    struct Rows
    {
        QImage line;
        QSize size;
        JpegRowDone rowDone;
        void *target;
    } rows{QImage(), QSize(), rowDone, target};
    const RowsFor rowsFor = [](void *t, unsigned width, unsigned height, size_t *stride) -> unsigned char * {
        auto *rows = static_cast<Rows *>(t);
        rows->size = QSize(int(width), int(height));
        rows->line = QImage(int(width), 1, QImage::Format_RGB888);
        *stride = 0;
        return rows->line.isNull() ? nullptr : rows->line.bits();
    };
    const RowDone done = [](void *t, unsigned y) {
        auto *rows = static_cast<Rows *>(t);
        if (rows->rowDone)
            rows->rowDone(rows->target, rows->line, int(y));
    };
    char message[JMSG_LENGTH_MAX] = {};
    if (!decodeJpegRaw(reinterpret_cast<const unsigned char *>(d.constData()), (unsigned long)d.size(), rowsFor,
                       done, &rows, message))
        throw PictureError(std::string("JPEG: ") + message);
    return rows.size;
}

} // namespace shell
