// Draws pictures/dialup-screenshot.jpg: the dial-up window as the program
// itself shows it, framed the way it looked in the program's first version,
// for the login window of that version.
//
// Usage: draw_dialup_screenshot OUTPUT_FILE

#include "JpegWriter.h"
#include "WriteFile.h"

#include "shell/app/Application.h"
#include "shell/fonts/Fonts.h"
#include "windows/Unit2.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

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
    if (!writeFile("draw_dialup_screenshot", QString::fromLocal8Bit(argv[1]), encodeJpeg(picture, 85)))
        return 1;
    return 0;
}
