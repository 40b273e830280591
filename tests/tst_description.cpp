// The description format, the strict loader and the picture decoders.

#include "Fixture.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "shell/description/Description.h"
#include "shell/pictures/PictureStore.h"
#include "shell/pictures/StreamedPicture.h"
#include "pictures/source/JpegWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtTest>

#include <memory>

using namespace shell;

namespace {

// A JPEG of one colour, made as the pictures are made.
QByteArray encodeJpeg(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return encodeJpeg(image, 95);
}

// An uncompressed 24-bit bitmap file of one colour.
QByteArray encodeBitmap(int width, int height, QRgb colour)
{
    const int stride = ((width * 3 + 3) / 4) * 4;
    QByteArray data(54 + stride * height, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, data.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, data.data() + at); };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, quint32(data.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char *p = data.data() + 54 + y * stride + x * 3;
            p[0] = char(qBlue(colour));
            p[1] = char(qGreen(colour));
            p[2] = char(qRed(colour));
        }
    return data;
}

// An icon of one image, `bits` a pixel, its colours and mask a pattern that
// differs from pixel to pixel; with a palette, `palette` colours in it and
// the pixels using up to `used` of them. The toolkit's reader ignores the
// mask of an image with more than 8 bits a pixel, so those have none.
QByteArray encodeIcon(int width, int height, int bits, int palette = 0, int used = 0)
{
    const int stride = ((width * bits + 31) / 32) * 4;
    const int maskStride = ((width + 31) / 32) * 4;
    const int imageSize = 40 + palette * 4 + (stride + maskStride) * height;
    QByteArray data(6 + 16 + imageSize, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, data.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, data.data() + at); };
    put16(2, 1);
    put16(4, 1);
    data[6] = char(width);
    data[7] = char(height);
    put16(6 + 4, 1);
    put16(6 + 6, quint16(bits));
    put32(6 + 8, quint32(imageSize));
    put32(6 + 12, 22);
    const int at = 22;
    put32(at, 40);
    put32(at + 4, quint32(width));
    put32(at + 8, quint32(height * 2));
    put16(at + 12, 1);
    put16(at + 14, quint16(bits));
    put32(at + 32, quint32(palette));
    auto *bytes = reinterpret_cast<uchar *>(data.data());
    for (int i = 0; i < palette; ++i) {
        bytes[at + 40 + i * 4] = uchar(i * 37);
        bytes[at + 40 + i * 4 + 1] = uchar(255 - i * 11);
        bytes[at + 40 + i * 4 + 2] = uchar(i * 91);
    }
    uchar *pixels = bytes + at + 40 + palette * 4;
    for (int y = 0; y < height; ++y) {
        uchar *row = pixels + y * stride;
        uchar *mask = pixels + stride * height + y * maskStride;
        for (int x = 0; x < width; ++x) {
            const int n = x * 7 + y * 13;
            if (bits == 4)
                row[x / 2] |= uchar((n % used) << (x % 2 ? 0 : 4));
            else if (bits == 8)
                row[x] = uchar(n % used);
            else
                for (int b = 0; b < bits / 8; ++b)
                    row[x * (bits / 8) + b] = b == 3 ? 255 : uchar(n * (b + 3));
            if (bits <= 8 && (x + 2 * y) % 5 == 0)
                mask[x / 8] |= uchar(0x80 >> (x % 8));
        }
    }
    return data;
}

const char *const Minimal = R"(object Form1: TFIXTURE
  Caption = "Fixture"
  ClientWidth = 200
  ClientHeight = 100
  object Button9: TButton
    OnClick = Button1Click
  end
%1
end
)";

} // namespace

class DescriptionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<TApplication>();
        m_app->Initialize();
    }

    void parsesValues()
    {
        const Node root = parseDescription(QStringLiteral("T"), QStringLiteral(
            "# comment\n"
            "object Form9: TForm9\n"
            "  Caption = \"a \\\"quoted\\\" \"\n"
            "    + \"joined\"\n"
            "  Left = -21\n"
            "  BorderIcons = [biSystemMenu, biMinimize]\n"
            "  Empty = []\n"
            "  object Label1: TLabel\n"
            "    Visible = false\n"
            "  end\n"
            "end\n"));
        QCOMPARE(root.name, QStringLiteral("Form9"));
        QCOMPARE(root.kind, QStringLiteral("TForm9"));
        QCOMPARE(root.settings.size(), size_t(4));
        QCOMPARE(root.settings[0].value.text, QStringLiteral("a \"quoted\" joined"));
        QCOMPARE(root.settings[1].value.integer, -21);
        QCOMPARE(root.settings[1].value.line, 5);
        QCOMPARE(root.settings[2].value.set, QStringList({QStringLiteral("biSystemMenu"), QStringLiteral("biMinimize")}));
        QVERIFY(root.settings[3].value.set.isEmpty());
        QCOMPARE(root.children.size(), size_t(1));
        QCOMPARE(root.children[0].settings[0].value.text, QStringLiteral("false"));
    }

    // Lines may end in CR LF, and the last may have no end at all; a line
    // number counts comments and empty lines.
    void readsAnyLineEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("finalEnd");
        QTest::newRow("LF") << "\n" << true;
        QTest::newRow("CR LF") << "\r\n" << true;
        QTest::newRow("LF, none after the last line") << "\n" << false;
        QTest::newRow("CR LF, none after the last line") << "\r\n" << false;
    }

    void readsAnyLineEnd()
    {
        QFETCH(QString, end);
        QFETCH(bool, finalEnd);
        const QStringList lines{QStringLiteral("object Form9: TForm9"), QStringLiteral("  # comment"), QString(),
                                QStringLiteral("  Caption = \"a\\\\b\""), QStringLiteral("    + \"c\""),
                                QStringLiteral("  Left = 3"), QStringLiteral("end")};
        const Node root = parseDescription(QStringLiteral("T"), lines.join(end) + (finalEnd ? end : QString()));
        QCOMPARE(root.settings.size(), size_t(2));
        QCOMPARE(root.settings[0].key, QStringLiteral("Caption"));
        QCOMPARE(root.settings[0].value.text, QStringLiteral("a\\bc"));
        QCOMPARE(root.settings[1].value.integer, 3);
        QCOMPARE(root.settings[1].value.line, 6);
        try {
            parseDescription(QStringLiteral("T"), lines.mid(0, 6).join(end) + (finalEnd ? end : QString()));
            QFAIL("a description without its final 'end' was accepted");
        } catch (const LoadError &error) {
            QCOMPARE(error.line, 6);
            QVERIFY2(error.message.contains(QStringLiteral("missing 'end'")), qPrintable(error.message));
        }
    }
    void rejectsBrokenDescriptions_data()
    {
        QTest::addColumn<QString>("body");  // starts at line 8
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown kind") << "  object Gizmo1: TGizmo\n  end" << 8 << "Gizmo1" << "unknown component kind";
        QTest::newRow("unknown setting") << "  object Label1: TLabel\n    Colour = 3\n  end" << 9 << "Label1.Colour"
                                         << "unknown setting for TLabel";
        QTest::newRow("unknown window setting") << "  Height = 3" << 8 << "Form1.Height" << "unknown setting for a window";
        QTest::newRow("number expected") << "  object Label1: TLabel\n    Left = eight\n  end" << 9 << "Label1.Left"
                                         << "expected a whole number";
        QTest::newRow("string expected") << "  object Label1: TLabel\n    Caption = 8\n  end" << 9 << "Label1.Caption"
                                         << "expected a \"string\"";
        QTest::newRow("bad choice") << "  BorderStyle = bsSizeable" << 8 << "Form1.BorderStyle" << "expected one of";
        QTest::newRow("bad set member") << "  BorderIcons = [biHelp]" << 8 << "Form1.BorderIcons" << "'biHelp' is not one of";
        QTest::newRow("out of range") << "  object ProgressBar1: TProgressBar\n    Position = 101\n  end" << 9
                                      << "ProgressBar1.Position" << "out of range";
        QTest::newRow("unknown handler") << "  object Button1: TButton\n    OnClick = Buton1Click\n  end" << 9
                                         << "Button1.OnClick" << "has no handler Buton1Click";
        QTest::newRow("unbound handler") << "" << 1 << "Button2Click" << "bound to no event";
        QTest::newRow("unknown menu") << "  object Label1: TLabel\n    PopupMenu = PopupMenu9\n  end" << 9
                                      << "Label1.PopupMenu" << "no TPopupMenu named PopupMenu9";
        QTest::newRow("missing picture") << "  object Image1: TImage\n    Picture = \"nowhere.bmp\"\n  end" << 9
                                         << "Image1.Picture" << "picture missing";
        QTest::newRow("truncated picture") << "  object Image1: TImage\n    Picture = \"truncated.jpg\"\n  end" << 9
                                           << "Image1.Picture" << "JPEG";
        QTest::newRow("picture not in quotes") << "  object Image1: TImage\n    Picture = strip\n  end" << 9
                                               << "Image1.Picture" << "file name in quotes";
        QTest::newRow("unterminated string") << "  object Label1: TLabel\n    Caption = \"open\n  end" << 9
                                             << "Label1.Caption" << "unterminated string";
        QTest::newRow("plus without string") << "  object Label1: TLabel\n    Caption = \"a\"\n    + b\n  end" << 10
                                             << "Label1.Caption" << "a string must follow '+'";
        QTest::newRow("text after string") << "  object Label1: TLabel\n    Caption = \"a\" +\n  end" << 9
                                           << "Label1.Caption" << "unexpected text after a string";
        QTest::newRow("missing end") << "  object Label1: TLabel\n    Left = 1" << 10 << "Form1" << "missing 'end'";
        QTest::newRow("second name") << "  object Label1: TLabel\n  end\n  object Label1: TLabel\n  end" << 10
                                     << "Label1" << "a second component of this name";
        QTest::newRow("same tab order") << "  object Edit1: TEdit\n    TabOrder = 0\n  end\n"
                                           "  object Edit2: TEdit\n    TabOrder = 0\n  end"
                                        << 12 << "Edit2.TabOrder" << "also the tab order of Edit1";
        QTest::newRow("unknown face") << "  object Label1: TLabel\n    Font.Name = \"Comic\"\n  end" << 9
                                      << "Label1.Font.Name" << "unknown face";
        QTest::newRow("set twice") << "  Caption = \"again\"" << 8 << "Form1.Caption" << "set twice";
        QTest::newRow("not a setting") << "  Left 8" << 8 << "Form1" << "expected 'Setting = value'";
        QTest::newRow("header without colon") << "  object Label1 TLabel\n  end" << 8 << "" << "expected 'object Name: Kind'";
        QTest::newRow("name with a dash") << "  object Label-1: TLabel\n  end" << 8 << "" << "expected 'object Name: Kind'";
        QTest::newRow("setting with two dots") << "  Font.Name.Size = 3" << 8 << "Form1" << "is not a setting name";
        QTest::newRow("number too long") << "  object Label1: TLabel\n    Left = 1234567890\n  end" << 9 << "Label1.Left"
                                         << "is not a value";
        QTest::newRow("menu entry kind") << "  object PopupMenu1: TPopupMenu\n    object Label1: TLabel\n    end\n  end"
                                         << 9 << "Label1" << "only TMenuItem";
        QTest::newRow("children of a label") << "  object Label1: TLabel\n    object Label2: TLabel\n    end\n  end" << 9
                                             << "Label2" << "cannot hold other components";
    }

    void rejectsBrokenDescriptions()
    {
        QFETCH(QString, body);
        QFETCH(int, line);
        QFETCH(QString, item);
        QFETCH(QString, message);
        HandlerTable handlers{{QStringLiteral("Button1Click"), [] {}}};
        if (QByteArray(QTest::currentDataTag()) == "unbound handler")
            handlers.emplace_back(QStringLiteral("Button2Click"), [] {});
        try {
            Fixture form(QStringLiteral("TFIXTURE"), QString::fromLatin1(Minimal).arg(body), handlers);
            QFAIL("the description was accepted");
        } catch (const LoadError &error) {
            QCOMPARE(error.resource, QStringLiteral("TFIXTURE"));
            QCOMPARE(error.line, line);
            QCOMPARE(error.item, item);
            QVERIFY2(error.message.contains(message), qPrintable(error.message));
            QVERIFY(QString::fromUtf8(error.what()).startsWith(QStringLiteral("TFIXTURE, line %1, %2: ").arg(line).arg(item.isEmpty() ? QStringLiteral("-") : item)));
        }
    }

    void rejectsWrongClass()
    {
        const HandlerTable handlers{{QStringLiteral("Button1Click"), [] {}}};
        QVERIFY_THROWS_EXCEPTION(LoadError, Fixture(QStringLiteral("TFORM7"),
                                                    QString::fromLatin1(Minimal).arg(QString()), handlers));
        QVERIFY_THROWS_EXCEPTION(LoadError, Fixture(QStringLiteral("TNOWHERE"), shell::HandlerTable{}));
    }

    void findsComponentsByTypeAndName()
    {
        Fixture form(QStringLiteral("TFIXTURE"),
                     QString::fromLatin1(Minimal).arg(QStringLiteral("  object Label1: TLabel\n  end")),
                     {{QStringLiteral("Button1Click"), [] {}}});
        TLabel *label = nullptr;
        form.component(label, QStringLiteral("Label1"));
        QCOMPARE(label->objectName(), QStringLiteral("Label1"));
        TButton *button = nullptr;
        QVERIFY_THROWS_EXCEPTION(LoadError, form.component(button, QStringLiteral("Label1")));
        QVERIFY_THROWS_EXCEPTION(LoadError, form.component(label, QStringLiteral("Label2")));
    }

    void buildsFilterEntries_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QStringList>("masks");
        QTest::newRow("pairs") << "A|*.a|B|*.b" << QStringList{"A", "B"} << QStringList{"*.a", "*.b"};
        QTest::newRow("no bar") << "ICQ" << QStringList{} << QStringList{};
        QTest::newRow("trailing mask") << "A|rest" << QStringList{"A"} << QStringList{"rest"};
        QTest::newRow("the network list")
            << "Выбери из: .net ,www ,http:// ,LAN||.net ||www||http://||LAN||ICQ"
            << QStringList{"Выбери из: .net ,www ,http:// ,LAN", ".net ", "www", "http://", "LAN"}
            << QStringList{"", "", "", "", ""};
    }

    void buildsFilterEntries()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, descriptions);
        QFETCH(QStringList, masks);
        QStringList gotDescriptions, gotMasks;
        for (const FilterEntry &entry : parseFilter(filter)) {
            gotDescriptions << entry.description;
            gotMasks << entry.mask;
        }
        QCOMPARE(gotDescriptions, descriptions);
        QCOMPARE(gotMasks, masks);
    }

    void decodesJpeg()
    {
        const QImage image = decodeJpeg(encodeJpeg(37, 21, qRgb(208, 0, 0)));
        QCOMPARE(image.size(), QSize(37, 21));
        const QColor centre = image.pixelColor(18, 10);
        QVERIFY(qAbs(centre.red() - 208) <= 4 && centre.green() <= 4 && centre.blue() <= 4);
    }

    void rejectsBrokenJpeg_data()
    {
        QTest::addColumn<int>("keep");  // bytes kept of a whole picture
        QTest::newRow("header only") << 20;
        QTest::newRow("half") << -2;
        QTest::newRow("all but the end marker") << -3;
    }

    void rejectsBrokenJpeg()
    {
        QFETCH(int, keep);
        const QByteArray whole = encodeJpeg(64, 64, qRgb(10, 200, 30));
        const QByteArray cut = whole.left(keep == -2 ? whole.size() / 2 : keep == -3 ? whole.size() - 2 : keep);
        QVERIFY_THROWS_EXCEPTION(PictureError, decodeJpeg(cut));
    }

    void decodesBitmap()
    {
        const QImage image = decodeBitmap(encodeBitmap(271, 26, qRgb(224, 223, 227)));
        QCOMPARE(image.size(), QSize(271, 26));
        QCOMPARE(image.pixel(0, 0), qRgb(224, 223, 227));
        QCOMPARE(image.pixel(270, 25), qRgb(224, 223, 227));
        // The file stores the bottom row first.
        QByteArray twoRows = encodeBitmap(3, 2, qRgb(0, 0, 200));
        twoRows[54 + 12 + 2] = char(200);  // the second row stored, the top one: red, not blue
        twoRows[54 + 12] = 0;
        const QImage rows = decodeBitmap(twoRows);
        QCOMPARE(rows.pixel(0, 0), qRgb(200, 0, 0));
        QCOMPARE(rows.pixel(0, 1), qRgb(0, 0, 200));
    }

    // A picture unpacked from the executable is decoded in place; it must come
    // out as a copy of its file does, every time it is decoded again, and a
    // broken one (the test's truncated JPEG) be refused the same.
    void decodesTheProgramPicturesInPlace_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &file : QDir(QStringLiteral(":/pictures")).entryList())
            QTest::newRow(qPrintable(file)) << file;
    }

    void decodesTheProgramPicturesInPlace()
    {
        QFETCH(QString, file);
        QFile resource(QStringLiteral(":/pictures/") + file);
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const QByteArray data = resource.readAll();
        bool broken = false;
        Picture copied;
        try {
            copied = decodePicture(data);
        } catch (const PictureError &) {
            broken = true;
        }
        for (int round = 0; round < 2; ++round) {
            if (broken) {
                QVERIFY_THROWS_EXCEPTION(PictureError, resourcePicture(file));
                continue;
            }
            const Picture inPlace = resourcePicture(file);
            QCOMPARE(inPlace.kind, copied.kind);
            QVERIFY2(inPlace.image() == copied.image(), qPrintable(QStringLiteral("round %1").arg(round)));
            forgetUnusedPictures();
        }
    }

    // The component draws each picture of the program as its decoded image
    // is drawn, whether it holds it decoded or draws it a row at a time from
    // the executable: at the screen's scale and at twice that, around it and
    // cut by the component's edges, whole and by the part a window exposes.
    // The JPEG pictures and the picture window's bitmap, stored unpacked for
    // it, are drawn by rows and never held.
    void imageDrawsThePictureAsDecoded_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("byRows");
        for (const QString &file : QDir(QStringLiteral(":/pictures")).entryList())
            QTest::newRow(qPrintable(file)) << file
                                            << (file.endsWith(QLatin1String(".jpg")) || file == QLatin1String("old-lady.bmp"));
    }

    void imageDrawsThePictureAsDecoded()
    {
        QFETCH(QString, file);
        QFETCH(bool, byRows);
        QFile resource(QStringLiteral(":/pictures/") + file);
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QImage decoded;
        try {
            decoded = decodePicture(resource.readAll()).image();
        } catch (const PictureError &) {
            TImage image(nullptr);
            QVERIFY_THROWS_EXCEPTION(PictureError, image.setPicture(file));
            return;
        }
        QCOMPARE(StreamedPicture::find(file).has_value(), byRows);
        TImage image(nullptr);
        image.setPicture(file);
        image.setCenter(true);
        QCOMPARE(image.pictureSize(), decoded.size());
        for (const QSize &margin : {QSize(6, 4), QSize(-4, -4)}) {
            image.resize(decoded.size() + margin);
            const QPoint at = image.pictureOffset();
            const QRect band(0, image.height() / 3, image.width(), image.height() / 4);
            for (const qreal scale : {1.0, 2.0}) {
                for (const QRegion &area : {QRegion(image.rect()), QRegion(band)}) {
                    QImage drawn(image.size() * scale, QImage::Format_ARGB32_Premultiplied);
                    drawn.setDevicePixelRatio(scale);
                    drawn.fill(Qt::transparent);
                    QImage expected = drawn;
                    image.render(&drawn, area.boundingRect().topLeft(), area, QWidget::DrawChildren);
                    QPainter painter(&expected);
                    painter.setClipRegion(area);
                    painter.drawImage(at, decoded);
                    painter.end();
                    QVERIFY2(drawn == expected, qPrintable(QStringLiteral("%1x%2 component, scale %3, %4")
                                                               .arg(image.width()).arg(image.height()).arg(scale)
                                                               .arg(area == QRegion(band) ? "a band" : "whole")));
                }
            }
        }
    }

    // A picture is decoded when its component is given it, and held only
    // while the component is on screen: one let go is forgotten once the
    // event loop comes round, and taken up again before then it is the same
    // decoded picture, not a second decoding.
    void picturesAreHeldOnlyOnScreen()
    {
        const QString file = QStringLiteral("browser.ico");
        forgetUnusedPictures();
        TImage image(nullptr);
        image.show();
        image.setPicture(file);
        const qint64 decoded = image.picture().image().cacheKey();
        image.hide();
        image.show();
        QCOMPARE(image.picture().image().cacheKey(), decoded);
        image.hide();
        QCoreApplication::processEvents();
        QVERIFY2(resourcePicture(file).image().cacheKey() != decoded,
                 "a picture nothing showed any more was still held decoded");
        forgetUnusedPictures();
    }

    void rejectsBrokenPictures_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray bitmap = encodeBitmap(8, 8, qRgb(1, 2, 3));
        QTest::newRow("truncated bitmap") << bitmap.left(bitmap.size() - 5);
        QByteArray compressed = bitmap;
        compressed[30] = 1;
        QTest::newRow("compressed bitmap") << compressed;
        QTest::newRow("unknown signature") << QByteArray("GIF89a....");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("icon without images") << QByteArray("\0\0\1\0\0\0", 6);
        QTest::newRow("icon directory cut") << QByteArray("\0\0\1\0\1\0\x20\x20", 8);
    }

    void rejectsBrokenPictures()
    {
        QFETCH(QByteArray, data);
        QVERIFY_THROWS_EXCEPTION(PictureError, decodePicture(data));
    }

    // Every image of every icon comes out as the toolkit's own icon reader
    // reads it: each depth, rows of odd widths, the transparency mask.
    void decodesIconsAsTheToolkitDoes_data()
    {
        QTest::addColumn<QByteArray>("data");
        for (const QString &file : {QStringLiteral("globe.ico"), QStringLiteral("browser.ico")}) {
            QFile resource(QStringLiteral(":/pictures/") + file);
            QVERIFY(resource.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(file)) << resource.readAll();
        }
        QTest::newRow("4 bits, odd width") << encodeIcon(13, 5, 4, 16, 16);
        QTest::newRow("4 bits, short palette") << encodeIcon(9, 4, 4, 6, 6);
        QTest::newRow("8 bits") << encodeIcon(11, 6, 8, 256, 256);
        QTest::newRow("8 bits, short palette") << encodeIcon(7, 3, 8, 40, 40);
        QTest::newRow("24 bits") << encodeIcon(5, 4, 24);
        QTest::newRow("32 bits") << encodeIcon(6, 3, 32);
    }

    void decodesIconsAsTheToolkitDoes()
    {
        QFETCH(QByteArray, data);
        const QList<QImage> images = decodeIcon(data);
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "ico");
        QCOMPARE(images.size(), reader.imageCount());
        for (int i = 0; i < images.size(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage expected = reader.read().convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!expected.isNull(), qPrintable(reader.errorString()));
            QVERIFY2(images[i].convertToFormat(QImage::Format_ARGB32) == expected, qPrintable(QStringLiteral("image %1").arg(i)));
        }
    }

    void rejectsColoursOutsideThePalette_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("4 bits") << encodeIcon(8, 4, 4, 6, 7);
        QTest::newRow("8 bits") << encodeIcon(8, 4, 8, 40, 41);
    }

    void rejectsColoursOutsideThePalette()
    {
        QFETCH(QByteArray, data);
        QVERIFY_THROWS_EXCEPTION(PictureError, decodeIcon(data));
    }

    // An icon holds every size; a component draws the one of 32 pixels in
    // the most colours, and only that one is decoded for it.
    void decodesTheProgramIcons_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("drawn");
        QTest::newRow("globe") << "globe.ico" << QList<QSize>{{32, 32}, {16, 16}} << 0;
        QTest::newRow("browser") << "browser.ico"
                                 << QList<QSize>{{48, 48}, {48, 48}, {32, 32}, {32, 32}, {16, 16}, {16, 16}} << 3;
    }

    void decodesTheProgramIcons()
    {
        QFETCH(QString, file);
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, drawn);
        QFile resource(QStringLiteral(":/pictures/") + file);
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const QByteArray data = resource.readAll();
        const QList<QImage> images = decodeIcon(data);
        QList<QSize> got;
        for (const QImage &image : images)
            got << image.size();
        QCOMPARE(got, sizes);
        const Picture picture = decodePicture(data);
        QCOMPARE(picture.kind, Picture::Icon);
        QVERIFY2(picture.image() == images.at(drawn), "the picture is not the icon's image of 32 pixels in the most colours");
        // Icons keep their transparent parts: a corner is see-through, the
        // middle is drawn.
        QCOMPARE(qAlpha(picture.image().pixel(0, 0)), 0);
        QCOMPARE(qAlpha(picture.image().pixel(16, 16)), 255);
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(DescriptionTest)
#include "tst_description.moc"
