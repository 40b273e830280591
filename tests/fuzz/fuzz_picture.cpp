// Feeds arbitrary data to one picture decoder, chosen at build time
// (FUZZ_BITMAP, FUZZ_ICON or FUZZ_JPEG). Every input must either decode to
// a usable image or end in the decoder's own error.
#include "shell/pictures/PictureDecoding.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const QImage &image)
{
    // A decoded image must be whole: reading both ends of every row finds
    // a buffer smaller than the size it claims.
    if (image.isNull())
        std::abort();
    volatile QRgb sink = 0;
    for (int y = 0; y < image.height(); ++y)
        sink = sink ^ image.pixel(0, y) ^ image.pixel(image.width() - 1, y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
#if defined(FUZZ_BITMAP)
        check(shell::decodeBitmap(bytes));
#elif defined(FUZZ_ICON)
        // Of an icon given to a component only the image drawn is decoded,
        // which may succeed where decoding every image fails.
        try {
            check(shell::decodePicture(bytes).image());
        } catch (const shell::PictureError &) {
        }
        for (const QImage &image : shell::decodeIcon(bytes))
            check(image);
#elif defined(FUZZ_JPEG)
        check(shell::decodeJpeg(bytes));
#else
#error "choose a decoder"
#endif
    } catch (const shell::PictureError &) {
    }
    return 0;
}
