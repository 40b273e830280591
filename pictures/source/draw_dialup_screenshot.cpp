// Draws pictures/dialup-screenshot.jpg: the dial-up window as the program
// itself shows it, framed the way it looked in the program's first version,
// for the login window of that version.
//
// Usage: draw_dialup_screenshot OUTPUT_FILE

#include "shell/Application.h"
#include "shell/Fonts.h"
#include "windows/Unit2.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

bool writeJpeg(const QImage &image, const char *path)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(image.width()) * 3);
    while (info.next_scanline < info.image_height) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(int(info.next_scanline)));
        for (int x = 0; x < image.width(); ++x) {
            row[size_t(x) * 3] = uchar(qRed(pixels[x]));
            row[size_t(x) * 3 + 1] = uchar(qGreen(pixels[x]));
            row[size_t(x) * 3 + 2] = uchar(qBlue(pixels[x]));
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// A classic raised window frame with a blue caption bar round the client area.
QImage framed(const QImage &client, const QString &title)
{
    QImage out(336, 334, QImage::Format_RGB32);
    out.fill(QColor(212, 208, 200));
    QPainter p(&out);
    const QRect outer = out.rect();
    p.setPen(QColor(255, 255, 255));
    p.drawLine(outer.topLeft() + QPoint(1, 1), outer.topRight() + QPoint(-2, 1));
    p.drawLine(outer.topLeft() + QPoint(1, 1), outer.bottomLeft() + QPoint(1, -2));
    p.setPen(QColor(64, 64, 64));
    p.drawLine(outer.bottomLeft(), outer.bottomRight());
    p.drawLine(outer.topRight(), outer.bottomRight());
    p.setPen(QColor(128, 128, 128));
    p.drawLine(outer.bottomLeft() + QPoint(1, -1), outer.bottomRight() + QPoint(-1, -1));
    p.drawLine(outer.topRight() + QPoint(-1, 1), outer.bottomRight() + QPoint(-1, -1));

    const QRect caption(4, 4, 328, 18);
    QLinearGradient blue(caption.topLeft(), caption.topRight());
    blue.setColorAt(0, QColor(10, 36, 106));
    blue.setColorAt(1, QColor(166, 202, 240));
    p.fillRect(caption, blue);
    QFont font = shell::faceFont(QStringLiteral("MS Sans Serif"), 11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(caption.adjusted(4, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The close box.
    const QRect box(caption.right() - 17, caption.top() + 2, 16, 14);
    p.fillRect(box, QColor(212, 208, 200));
    p.setPen(QColor(64, 64, 64));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(box.topLeft() + QPoint(4, 3), box.bottomRight() + QPoint(-5, -4));
    p.drawLine(box.topRight() + QPoint(-5, 3), box.bottomLeft() + QPoint(4, -4));

    p.drawImage(QPoint(5, 26), client, QRect(0, 0, 326, 304));
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_dialup_screenshot OUTPUT_FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    shell::TApplication application;
    application.Initialize();
    application.CreateForm(Form2);
    const QImage client = Form2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = framed(client, Form2->windowTitle());
    if (!writeJpeg(picture, argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
