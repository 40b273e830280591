// The wide face and the outline face are built into the program with only
// the characters of code page 1251 and Latin-1. Each of them, and every text
// of the program in that face, must be drawn exactly as the whole face as it
// comes draws it.
//
// The program's faces are registered first and drawn from; then they are
// taken away and the whole face is registered from its file under the same
// name, and the same texts are drawn again. The desktop's fonts never come
// in, so the name means one face at a time.

#include "Probes.h"

#include "shell/fonts/Fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QtTest>

#include <memory>
#include <vector>

using namespace shell;

namespace {

struct Sample
{
    QString text;
    int pixels;
};

QImage draw(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 2 * metrics.height(), 2 * metrics.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(metrics.height(), metrics.height() + metrics.ascent() / 2, text);
    return image;
}

// The font the program draws `pixels`-high text of a built-in face in, but
// by family name, as a test can ask for it once the program's faces are gone.
QFont wholeFaceFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

} // namespace

class WideFaceTest : public QObject
{
    Q_OBJECT

private slots:
    // A row takes the program's faces away; the next one finds them again,
    // given in the order the program gives them, by which the toolkit knows
    // a face from memory.
    void cleanup()
    {
        QFontDatabase::removeAllApplicationFonts();
        for (const char *face : {":/fonts/ms_sans_serif.ttf", ":/fonts/LiberationSans-Regular.ttf", ":/fonts/DejaVuSans.ttf"})
            QVERIFY(QFontDatabase::addApplicationFont(QString::fromLatin1(face)) >= 0);
    }

    // Each face by the name the windows ask for, the sizes its kept
    // characters are drawn at besides those of the program's texts in it,
    // and the whole face's file. The outline face draws the dialog face's
    // sizes but the bitmap face's own.
    void drawsAsTheWholeFace_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QString>("wholeFile");
        // Characters outside code page 1251 and Latin-1 that the whole face has.
        QTest::addColumn<QList<char32_t>>("outside");
        QTest::newRow("wide") << QStringLiteral("Verdana") << QList<int>{11}
                              << QStringLiteral(ZAKHOD_WHOLE_WIDE_FACE)
                              << QList<char32_t>{0x03B1 /* α */, 0x0531 /* Ա */, 0x2200 /* ∀ */};
        QTest::newRow("outline") << QStringLiteral("MS Sans Serif") << QList<int>{13, 24}
                                 << QStringLiteral(ZAKHOD_WHOLE_OUTLINE_FACE)
                                 << QList<char32_t>{0x03B1 /* α */, 0x05D0 /* א */, 0x1E9E /* ẞ */};
    }

    void drawsAsTheWholeFace()
    {
        QFETCH(QString, face);
        QFETCH(QList<int>, sizes);
        QFETCH(QString, wholeFile);
        QFETCH(QList<char32_t>, outside);
        const std::unique_ptr<TApplication> app = startProgram();
        const QString family = faceFont(face, sizes.first()).family();

        // Every text of the program in the face, at its size, and every
        // character kept, in lines, at those sizes and at the given ones.
        std::vector<Sample> samples;
        for (TForm *form : TApplication::forms())
            for (QWidget *widget : form->findChildren<QWidget *>()) {
                const QFont font = widget->font();
                if (font.family() != family)
                    continue;
                QString text;
                if (auto *label = qobject_cast<QLabel *>(widget))
                    text = label->text();
                else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                    text = button->text();
                if (!text.isEmpty())
                    samples.push_back({text, font.pixelSize()});
                if (!sizes.contains(font.pixelSize()))
                    sizes << font.pixelSize();
            }
        QVERIFY2(!samples.empty(), "the program has no texts in the face");
        QString kept;
        const QRawFont keptIn = QRawFont::fromFont(faceFont(face, sizes.first()));
        for (char32_t c = 0x20; c <= 0x2122; ++c)
            if (keptIn.supportsCharacter(c))
                kept += QString::fromUcs4(&c, 1);
        QVERIFY2(kept.size() > 300, qPrintable(QStringLiteral("only %1 characters kept").arg(kept.size())));
        for (int pixels : sizes)
            for (qsizetype at = 0; at < kept.size(); at += 40)
                samples.push_back({kept.mid(at, 40), pixels});

        const QFont builtIn = faceFont(face, 64);
        QCOMPARE(builtIn.family(), family);
        const QRawFont builtInFace = QRawFont::fromFont(builtIn);
        for (char32_t c : outside)
            QVERIFY2(!builtInFace.supportsCharacter(c), qPrintable(QStringLiteral("the built-in face has U+%1")
                                                                        .arg(uint(c), 4, 16, QLatin1Char('0'))));
        std::vector<QImage> drawn;
        for (const Sample &sample : samples)
            drawn.push_back(draw(faceFont(face, sample.pixels), sample.text));

        QFontDatabase::removeAllApplicationFonts();
        const int whole = QFontDatabase::addApplicationFont(wholeFile);
        QVERIFY2(whole >= 0, qPrintable(QStringLiteral("the whole face cannot be read from ") + wholeFile));
        QCOMPARE(QFontDatabase::applicationFontFamilies(whole), QStringList{family});
        const QRawFont wholeFace = QRawFont::fromFont(wholeFaceFont(family, 64));
        for (char32_t c : outside)
            QVERIFY2(wholeFace.supportsCharacter(c), "the face drawn from is not the whole face");

        for (size_t i = 0; i < samples.size(); ++i) {
            const QImage expected = draw(wholeFaceFont(family, samples[i].pixels), samples[i].text);
            QVERIFY2(drawn[i] == expected, qPrintable(QStringLiteral("\"%1\" at %2 pixels is drawn otherwise")
                                                          .arg(samples[i].text)
                                                          .arg(samples[i].pixels)));
        }
    }
};

QTEST_MAIN(WideFaceTest)
#include "tst_wide_face.moc"
