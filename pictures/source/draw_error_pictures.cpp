// Draws the three pictures of the "Error!" window: the grey strip behind the
// buttons, the red error sign and the message text.
//
// Usage: draw_error_pictures OUTPUT_FOLDER FONT_FILE
//
// FONT_FILE is the bitmap dialog face the program's labels use. The output
// must come out byte for byte the same on every run, so the sign is computed
// with plain arithmetic, the JPEG coder is set up explicitly and the text is
// drawn without any smoothing.

#include "JpegWriter.h"
#include "WriteFile.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>


#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// The face of the window; every picture sits on it.
constexpr QRgb kFace = 0xE0DFE3;
constexpr QRgb kSignRed = 0xD00000;
constexpr QRgb kWhite = 0xFFFFFF;

// A bitmap file's pixels are 24-bit rows stored bottom up, each padded to a
// multiple of four bytes; the 40-byte header is the one every reader knows.
QByteArray bitmapFile(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t pixelOffset = 14 + 40;
    const std::uint32_t pixelBytes = std::uint32_t(stride) * std::uint32_t(height);

    QByteArray out;
    auto putU16 = [&out](std::uint16_t v) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    };
    auto putU32 = [&out](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char((v >> shift) & 0xff));
    };

    out.append("BM", 2);
    putU32(pixelOffset + pixelBytes);
    putU16(0);
    putU16(0);
    putU32(pixelOffset);

    putU32(40);
    putU32(std::uint32_t(width));
    putU32(std::uint32_t(height));
    putU16(1);    // planes
    putU16(24);   // bits per pixel
    putU32(0);    // BI_RGB
    putU32(pixelBytes);
    putU32(3780); // 96 dots per inch, as a screen
    putU32(3780);
    putU32(0);    // no palette
    putU32(0);

    for (int y = height - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
        }
        for (int pad = width * 3; pad < stride; ++pad)
            out.append('\0');
    }
    return out;
}

QImage greyStrip()
{
    QImage image(271, 26, QImage::Format_RGB32);
    image.fill(kFace);
    return image;
}

// Which colour the sign has at a point; coordinates run from the centre in
// pixels. The cross is two bars along the diagonals with square-cut ends,
// kept well inside the disc so a red ring shows all round it.
QRgb signColourAt(double x, double y)
{
    constexpr double kDiscRadius = 17.0;
    constexpr double kBarHalfWidth = 1.75;
    constexpr double kBarHalfLength = 10.6;
    const double along1 = (x + y) / std::numbers::sqrt2;
    const double along2 = (x - y) / std::numbers::sqrt2;
    const bool onBar1 = std::abs(along2) <= kBarHalfWidth && std::abs(along1) <= kBarHalfLength;
    const bool onBar2 = std::abs(along1) <= kBarHalfWidth && std::abs(along2) <= kBarHalfLength;
    if (onBar1 || onBar2)
        return kWhite;
    if (x * x + y * y <= kDiscRadius * kDiscRadius)
        return kSignRed;
    return kFace;
}

// Each pixel is the average of a regular grid of samples, which gives the
// edges of the disc and the bars their in-between colours.
QImage errorSign()
{
    constexpr int kSize = 37;
    constexpr int kGrid = 16;
    constexpr double kCentre = kSize / 2.0;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    const double x = px + (sx + 0.5) / kGrid - kCentre;
                    const double y = py + (sy + 0.5) / kGrid - kCentre;
                    const QRgb c = signColourAt(x, y);
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            }
            constexpr int n = kGrid * kGrid;
            image.setPixel(px, py, qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n));
        }
    }
    return image;
}

// The message is set in the labels' own face and size, one line every 16
// pixels, so it reads like the text of a system message box.
bool drawMessage(const QString &fontFile, QImage *result)
{
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        std::fprintf(stderr, "draw_error_pictures: cannot load the face in %s\n", qPrintable(fontFile));
        return false;
    }
    QFont font(families.first());
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferMatch);

    const std::array<QString, 5> lines = {
        QStringLiteral("Не возможно закрыть приложение!"),
        QStringLiteral("Компонент Windows 'ntkf.dll'"),
        QStringLiteral("был автоматически удалён,"),
        QStringLiteral("во избежание загрузки порта COM1"),
        QStringLiteral("советуем перезагрузить ПК"),
    };
    constexpr int kLeft = 2;
    constexpr int kFirstTop = 2;
    constexpr int kLineStep = 16;

    QImage image(190, 81, QImage::Format_RGB32);
    image.fill(kFace);
    const QFontMetrics metrics(font);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(QColor(Qt::black));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int width = metrics.horizontalAdvance(lines[i]);
            if (kLeft + width > image.width()) {
                std::fprintf(stderr, "draw_error_pictures: line %zu is %d pixels wide and does not fit\n",
                             i + 1, width);
                return false;
            }
            const int top = kFirstTop + int(i) * kLineStep;
            painter.drawText(kLeft, top + metrics.ascent(), lines[i]);
        }
    }

    // Smoothed text would leave greys between black and the face; the
    // message must be crisp, so any other colour means the face was not used
    // as a bitmap face.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c != kFace && c != 0) {
                std::fprintf(stderr, "draw_error_pictures: smoothed text at %d,%d\n", x, y);
                return false;
            }
        }
    }
    *result = image;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw_error_pictures OUTPUT_FOLDER FONT_FILE\n");
        return 2;
    }
    // Fonts need a GUI application, but no screen: the text is drawn into
    // an image, and a desktop's settings must not change it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString fontFile = QString::fromLocal8Bit(argv[2]);

    QImage message;
    if (!drawMessage(fontFile, &message))
        return 1;

    const bool ok = writeFile("draw_error_pictures", folder + QStringLiteral("/grey-strip.bmp"), bitmapFile(greyStrip()))
        && writeFile("draw_error_pictures", folder + QStringLiteral("/error-sign.jpg"), encodeJpeg(errorSign(), 95))
        && writeFile("draw_error_pictures", folder + QStringLiteral("/message.bmp"), bitmapFile(message));
    return ok ? 0 : 1;
}
