// Where every component of every window stands and how large it is, and the
// size of every window's client area, typed here from the numbers the
// windows are designed with. A component one pixel off is a fault: labels
// that share a line, the strips behind the switch-off message and the two
// progress windows laid one over the other all depend on exact places.

#include "Probes.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "shell/window/Form.h"

#include <QtTest>

#include <memory>

using namespace shell;

namespace {

// What a row pins down. A label is as large as its text in the face that
// draws it (a stand-in where the designed face is missing), so only its
// place is fixed; the picture of the never-shown window is given by its size
// alone; a centred window by its size, since the screen decides its place.
enum class Fixed { PlaceAndSize, Place, Size };

TForm *window(const QString &name)
{
    for (TForm *form : TApplication::forms())
        if (form->objectName() == name)
            return form;
    return nullptr;
}

QString shown(const QRect &r, Fixed fixed)
{
    const QString place = QStringLiteral("at %1, %2").arg(r.left()).arg(r.top());
    const QString size = QStringLiteral("%1 by %2").arg(r.width()).arg(r.height());
    switch (fixed) {
    case Fixed::Place:
        return place;
    case Fixed::Size:
        return size;
    case Fixed::PlaceAndSize:
        break;
    }
    return place + QStringLiteral(", ") + size;
}

void row(const char *window, const char *component, QRect expected, Fixed fixed = Fixed::PlaceAndSize)
{
    QTest::addRow("%s %s", window, *component ? component : "window")
        << QString::fromLatin1(window) << QString::fromLatin1(component) << expected << fixed;
}

// The client area of a window that opens centred on the screen.
void client(const char *window, int width, int height)
{
    row(window, "", QRect(0, 0, width, height), Fixed::Size);
}

void label(const char *window, const char *component, int left, int top)
{
    row(window, component, QRect(left, top, 0, 0), Fixed::Place);
}

} // namespace

Q_DECLARE_METATYPE(Fixed)

class PlacesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_app = startProgram(); }
    void cleanupTestCase() { m_app.reset(); }

    void standsWhereDesigned_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<Fixed>("fixed");

        // The dial-up window.
        client("Form2", 325, 295);
        label("Form2", "Label1", 8, 8);
        label("Form2", "Label2", 8, 24);
        label("Form2", "Label3", 8, 40);
        label("Form2", "Label4", 24, 67);
        label("Form2", "Label5", 59, 92);
        label("Form2", "Label6", 24, 117);
        row("Form2", "Bevel1", QRect(8, 224, 313, 65));
        row("Form2", "Image1", QRect(32, 144, 33, 33));
        row("Form2", "Image2", QRect(272, 16, 33, 33));
        label("Form2", "Label7", 16, 232);
        label("Form2", "Label8", 16, 232);
        label("Form2", "Label9", 16, 248);
        row("Form2", "FilterComboBox1", QRect(96, 64, 225, 21));
        row("Form2", "Edit1", QRect(96, 88, 225, 21));
        row("Form2", "Edit2", QRect(96, 112, 225, 21));
        row("Form2", "CheckBox1", QRect(96, 144, 225, 17));
        row("Form2", "CheckBox2", QRect(96, 163, 225, 17));
        row("Form2", "Button1", QRect(8, 192, 89, 25));
        row("Form2", "Button2", QRect(112, 192, 75, 25));
        row("Form2", "Button3", QRect(200, 192, 121, 25));

        // "Fatal Error!".
        client("Form3", 308, 109);
        label("Form3", "Label1", 8, 8);
        label("Form3", "Label2", 144, 8);
        label("Form3", "Label3", 88, 24);
        label("Form3", "Label4", 64, 40);
        label("Form3", "Label5", 40, 56);
        label("Form3", "Label6", 232, 56);
        row("Form3", "Button1", QRect(96, 80, 121, 25));

        // The login window the program creates and never shows: it opens at
        // its designed place, not centred.
        row("Form1", "", QRect(396, 212, 474, 420));
        row("Form1", "Image1", QRect(0, 0, 457, 334), Fixed::Size);

        // The switch-off error: six grey strips, some of them past the left
        // edge, behind the sign, the message and the button.
        client("Form4", 248, 129);
        row("Form4", "Image7", QRect(-21, 72, 271, 26));
        row("Form4", "Image5", QRect(-1, 104, 271, 26));
        row("Form4", "Image4", QRect(-1, 80, 271, 26));
        row("Form4", "Image3", QRect(-1, 48, 271, 26));
        row("Form4", "Image2", QRect(-1, 24, 271, 26));
        row("Form4", "Image1", QRect(0, 0, 271, 26));
        row("Form4", "Image6", QRect(8, 8, 37, 37));
        row("Form4", "Image8", QRect(48, 8, 190, 81));
        row("Form4", "Button1", QRect(88, 96, 75, 25));

        // The picture window: the photograph runs 4 pixels past the right
        // and bottom edges.
        client("Form5", 400, 591);
        row("Form5", "Image1", QRect(0, 0, 404, 595));
        label("Form5", "Label1", 40, 0);
        label("Form5", "Label2", 144, 48);
        label("Form5", "Label3", 16, 424);

        // The author window with its quiz in two columns, and the verdict.
        client("Form6", 344, 254);
        label("Form6", "Label1", 8, 8);
        label("Form6", "Label2", 8, 24);
        label("Form6", "Label3", 8, 48);
        label("Form6", "Label4", 8, 72);
        label("Form6", "Label5", 8, 240);
        row("Form6", "RadioButton1", QRect(56, 96, 137, 17));
        row("Form6", "RadioButton2", QRect(200, 96, 113, 17));
        row("Form6", "RadioButton3", QRect(56, 120, 137, 17));
        row("Form6", "RadioButton4", QRect(200, 120, 113, 17));
        row("Form6", "RadioButton5", QRect(56, 144, 137, 17));
        row("Form6", "RadioButton6", QRect(200, 144, 113, 17));
        row("Form6", "RadioButton7", QRect(56, 168, 137, 17));
        row("Form6", "RadioButton8", QRect(200, 168, 113, 17));
        row("Form6", "Button1", QRect(136, 200, 75, 25));
        client("Form7", 287, 78);
        label("Form7", "Label1", 8, 8);
        row("Form7", "Button1", QRect(8, 48, 273, 25));

        // The admission that nothing works.
        client("Form8", 268, 128);
        label("Form8", "Label1", 64, 8);
        label("Form8", "Label2", 8, 48);
        row("Form8", "Button1", QRect(104, 96, 75, 25));

        // The reinstall chain: the second progress window covers the first
        // exactly, so both are laid out alike.
        for (const char *progress : {"Form9", "Form11"}) {
            client(progress, 198, 102);
            label(progress, "Label1", 8, 8);
            label(progress, "Label2", 8, 32);
            row(progress, "ProgressBar1", QRect(8, 48, 185, 17));
            row(progress, "Button1", QRect(64, 72, 75, 25));
        }
        client("Form10", 280, 127);
        label("Form10", "Label1", 8, 8);
        label("Form10", "Label2", 8, 24);
        label("Form10", "Label3", 8, 40);
        label("Form10", "Label4", 8, 56);
        label("Form10", "Label5", 8, 72);
        row("Form10", "Button1", QRect(96, 96, 89, 25));
    }

    void standsWhereDesigned()
    {
        QFETCH(QString, window);
        QFETCH(QString, component);
        QFETCH(QRect, expected);
        QFETCH(Fixed, fixed);
        TForm *form = ::window(window);
        QVERIFY2(form, qPrintable(window + QStringLiteral(" does not exist")));

        QRect actual;
        if (component.isEmpty()) {
            // A window that is not centred is placed when it is first shown;
            // its place is that of its frame, its size that of its client area.
            const bool showHere = fixed != Fixed::Size && !form->isVisible();
            if (showHere) {
                form->showPlaced();
                QVERIFY(QTest::qWaitForWindowExposed(form));
            }
            actual = QRect(form->pos(), form->size());
            if (showHere)
                form->hide();
        } else {
            auto *widget = form->findChild<QWidget *>(component);
            QVERIFY2(widget, qPrintable(QStringLiteral("%1 has no %2").arg(window, component)));
            actual = QRect(widget->mapTo(form, QPoint(0, 0)), widget->size());
        }

        const bool same = fixed == Fixed::Place  ? actual.topLeft() == expected.topLeft()
                        : fixed == Fixed::Size   ? actual.size() == expected.size()
                                                 : actual == expected;
        const QString where = window + QLatin1Char(' ') + (component.isEmpty() ? QStringLiteral("window") : component);
        QVERIFY2(same, qPrintable(QStringLiteral("%1 is %2, but should be %3")
                                      .arg(where, shown(actual, fixed), shown(expected, fixed))));
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(PlacesTest)
#include "tst_places.moc"
