// The faces built into the program and the desktop's fonts: the program
// starts knowing only its own faces, a field shows a character they lack
// from the desktop's fonts however it gets there, and the windows look the
// same once the desktop's fonts have come in.

#include "Probes.h"

#include "shell/components/Components.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRawFont>
#include <QTextLayout>
#include <QToolTip>
#include <QtTest>

#include <map>
#include <memory>

using namespace shell;

namespace {

const char32_t Han = 0x4E2D;  // 中, in no built-in face
const QString HanText = QString::fromUcs4(&Han, 1);
// A character no font has: the field draws the missing-glyph mark for it.
const char32_t Unknown = 0x10FFFD;

// The families of the built-in faces, and the generic names the toolkit
// adds to any list of fonts.
const QStringList OwnFamilies = {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"};
const QStringList GenericFamilies = {"Serif", "Sans Serif", "Monospace"};

void send(QWidget *to, QEvent &&event)
{
    QApplication::sendEvent(to, &event);
}

// Puts `text` into the field as a user would, by the given way.
void enter(QLineEdit *field, const QString &way, const QString &text)
{
    if (way == QLatin1String("typed")) {
        send(field, QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text));
        send(field, QKeyEvent(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text));
    } else if (way == QLatin1String("composed")) {
        send(field, QInputMethodEvent(text, {}));
    } else if (way == QLatin1String("committed")) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        send(field, std::move(commit));
    } else if (way == QLatin1String("pasted")) {
        QGuiApplication::clipboard()->setText(text);
        send(field, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")));
        send(field, QKeyEvent(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")));
    } else {
        qFatal("no way %s", qPrintable(way));
    }
}

void empty(QLineEdit *field)
{
    send(field, QInputMethodEvent());  // ends any composing
    field->clear();
}

// Pixels that differ between two pictures of the same size.
int differing(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The smallest rectangle around the pixels that differ.
QRect differingArea(const QImage &a, const QImage &b)
{
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

// The characters of `text` that the face `font` is drawn in lacks; an
// ampersand that marks an accelerator and line ends are not drawn.
QString lacking(const QString &text, const QFont &font)
{
    const QRawFont face = QRawFont::fromFont(font);
    QString missing;
    for (const char32_t c : QStringView(text).toUcs4())
        if (c >= 0x20 && c != '&' && !face.supportsCharacter(c))
            missing += QString::fromUcs4(&c, 1);
    return missing;
}

} // namespace

class FontsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_app = startProgram();
        if (QWidget *focused = Form2->focusWidget())
            focused->clearFocus();  // no text cursor in the pictures of a field
    }

    void cleanupTestCase()
    {
        m_app.reset();
    }

    void startsKnowingOnlyItsOwnFaces()
    {
        for (const QString &family : QFontDatabase::families())
            QVERIFY2(OwnFamilies.contains(family) || GenericFamilies.contains(family),
                     qPrintable(QStringLiteral("the desktop's font %1 is known at start-up").arg(family)));
    }

    // A text of the program's that needed the desktop's fonts would be drawn
    // from the built-in faces' missing-glyph mark until a user typed one.
    void everyTextIsInItsOwnFace()
    {
        QList<QPair<QString, QFont>> texts;
        for (TForm *form : TApplication::forms()) {
            for (QWidget *widget : form->findChildren<QWidget *>()) {
                if (auto *label = qobject_cast<QLabel *>(widget))
                    texts.append({label->text(), label->font()});
                else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                    texts.append({button->text(), button->font()});
                else if (auto *bar = qobject_cast<QProgressBar *>(widget))
                    texts.append({bar->text(), bar->font()});
                else if (auto *list = qobject_cast<QComboBox *>(widget))
                    for (int i = 0; i < list->count(); ++i)
                        texts.append({list->itemText(i), list->font()});
                if (auto *box = qobject_cast<TCheckBox *>(widget))
                    texts.append({box->hint(), QToolTip::font()});
            }
            for (QMenu *menu : form->findChildren<QMenu *>())
                for (QAction *entry : menu->actions())
                    texts.append({entry->text(), menu->font()});
        }
        // The toolkit's own texts, in Russian, of a field's menu.
        const std::unique_ptr<QMenu> fieldMenu(part<TEdit>(Form2, "Edit1")->createStandardContextMenu());
        for (QAction *entry : fieldMenu->actions())
            texts.append({entry->text(), fieldMenu->font()});
        QVERIFY(texts.size() > 50);
        for (const auto &[text, font] : texts)
            QVERIFY2(lacking(text, font).isEmpty(),
                     qPrintable(QStringLiteral("%1 lacks %2 of \"%3\"").arg(font.family(), lacking(text, font), text)));
    }

    void windowsLookTheSameWithTheDesktopsFonts()
    {
        std::map<TForm *, QImage> before;
        for (TForm *form : TApplication::forms())
            before[form] = form->grab().toImage();

        // The first character the faces lack brings the desktop's fonts in.
        auto *field = part<TEdit>(Form2, "Edit1");
        enter(field, QStringLiteral("typed"), HanText);
        empty(field);
        QVERIFY2(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty(),
                 "no font for Chinese is known after a field was given 中: the desktop's fonts did not come in, "
                 "or there is none (scripts/setup.sh --tests installs fonts-wqy-microhei)");

        // Every text laid out afresh, with the faces as the toolkit now knows them.
        for (QWidget *widget : QApplication::allWidgets())
            send(widget, QEvent(QEvent::FontChange));
        for (TForm *form : TApplication::forms()) {
            const QImage after = form->grab().toImage();
            QCOMPARE(after.size(), before[form].size());
            const int changed = differing(after, before[form]);
            QVERIFY2(changed == 0, qPrintable(QStringLiteral("%1: %2 pixels changed").arg(form->objectName()).arg(changed)));
        }
    }

    // Each row runs on its own too (tests/CMakeLists.txt), where it is the
    // first to need the desktop's fonts.
    void fieldShowsWhatTheOwnFacesLack_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"typed", "composed", "committed", "pasted"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    void fieldShowsWhatTheOwnFacesLack()
    {
        QFETCH(QString, way);
        auto *field = part<TEdit>(Form2, "Edit1");
        QVERIFY(!field->hasFocus());
        QVERIFY2(OwnFamilies.contains(field->font().family()), qPrintable(field->font().family()));
        QVERIFY2(!QRawFont::fromFont(field->font()).supportsCharacter(Han), "the field's own face has 中");
        const QImage blank = field->grab().toImage();

        enter(field, way, HanText);
        QCOMPARE(field->text(), way == QLatin1String("composed") ? QString() : HanText);
        const QImage shown = field->grab().toImage();
        empty(field);

        // The toolkit draws the character from a face of the desktop's that has it.
        QTextLayout layout(HanText, field->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        const QRawFont drawnIn = runs.first().rawFont();
        QVERIFY2(!OwnFamilies.contains(drawnIn.familyName()) && drawnIn.supportsCharacter(Han)
                     && runs.first().glyphIndexes().value(0) != 0,
                 qPrintable(QStringLiteral("中 is drawn in %1 as glyph %2, not from a desktop font that has it")
                                .arg(drawnIn.familyName())
                                .arg(runs.first().glyphIndexes().value(0))));

        // And the field shows it: a mark of the size of that face's 中, not
        // the far narrower mark of a missing glyph, nor nothing.
        const QRectF glyph = drawnIn.boundingRect(runs.first().glyphIndexes().value(0));
        const QRect mark = differingArea(shown, blank);
        field->setText(QString::fromUcs4(&Unknown, 1));
        const QRect missingMark = differingArea(field->grab().toImage(), blank);
        empty(field);
        const QString sizes = QStringLiteral("the field shows a mark of %1x%2 pixels; 中 in %3 is %4x%5, a missing glyph %6x%7")
                                  .arg(mark.width()).arg(mark.height()).arg(drawnIn.familyName())
                                  .arg(glyph.width()).arg(glyph.height())
                                  .arg(missingMark.width()).arg(missingMark.height());
        QVERIFY2(qAbs(mark.width() - glyph.width()) <= 2 && qAbs(mark.height() - glyph.height()) <= 2, qPrintable(sizes));
        QVERIFY2(mark.size() != missingMark.size(), qPrintable(sizes));
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
