// Start-up as the program does it: the dial-up window is shown first and the
// hidden windows are built right after its first paint, or at the first
// input if that comes sooner; a window that cannot be built still stops the
// program with a report.

#include "Fixture.h"
#include "Probes.h"
#include "Steps.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "windows/Unit3.h"
#include "windows/Unit1.h"
#include "windows/Unit11.h"
#include "windows/Unit4.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest>

using namespace shell;

namespace {

// A hidden window whose description lacks its size.
struct Broken : Fixture
{
    Broken() : Fixture(QStringLiteral("TBROKEN"), QStringLiteral("object Broken: TBROKEN\n  Caption = \"B\"\nend\n")) {}
};
Broken *BrokenForm = nullptr;

// Notes whether the other windows existed when a window was first painted.
class FirstPaint : public QObject
{
public:
    bool painted = false;
    bool othersExisted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            othersExisted = Form3 || Form1 || Form11;
        }
        return false;
    }
};

void post(QWidget *widget, QEvent::Type type)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QCoreApplication::postEvent(widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                        Qt::NoModifier));
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void hiddenWindowsFollowTheFirstPaint()
    {
        TApplication app;
        app.Initialize();
        app.deferHiddenForms();
        createWindows(app);
        QVERIFY(Form2 && !Form3 && !Form1 && !Form11);
        FirstPaint watch;
        Form2->installEventFilter(&watch);
        QStringList built;
        Steps steps{{[] { return Form11 != nullptr; }, [&built] {
                         for (TForm *form : TApplication::forms())
                             built << form->objectName();
                         TApplication::Terminate();
                     }}};
        QCOMPARE(app.Run(), 0);
        QVERIFY(watch.painted);
        QVERIFY(!watch.othersExisted);
        QCOMPARE(built, QStringList({"Form2", "Form3", "Form1", "Form4", "Form5", "Form6", "Form7", "Form8", "Form9",
                                     "Form10", "Form11"}));
        QVERIFY(Form1->isHidden());
    }

    void inputBeforeTheFirstPaintFindsEveryWindow()
    {
        TApplication app;
        app.Initialize();
        app.deferHiddenForms();
        createWindows(app);
        // A click queued before the window is even on screen: "Выключить"
        // opens "Error!", which must exist by the time the click arrives.
        auto *switchOff = part<TButton>(Form2, "Button1");
        post(switchOff, QEvent::MouseButtonPress);
        post(switchOff, QEvent::MouseButtonRelease);
        bool opened = false;
        Steps steps{{[] { return Form4 && Form4->isVisible(); }, [&opened] {
                         opened = true;
                         Form4->Close();
                         TApplication::Terminate();
                     }}};
        QCOMPARE(app.Run(), 0);
        QVERIFY(opened);
    }

    void brokenHiddenWindowStopsTheProgram()
    {
        TApplication app;
        app.Initialize();
        app.deferHiddenForms();
        app.CreateForm(Form2);
        app.CreateForm(Form4);
        app.CreateForm(BrokenForm);
        QVERIFY(!BrokenForm);
        // "Выключить" would open "Error!", which is built before the broken
        // window fails; should it ever open, it is noted and closed again.
        bool switchOffErrorOpened = false;
        OnShow opens([&] {
            switchOffErrorOpened = true;
            QTimer::singleShot(0, Form4, [] { Form4->Close(); });
        });
        QString report;
        bool mainHidden = false;
        Steps steps{{[] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
                     [&] {
                         auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                         report = box->text();
                         mainHidden = !Form2->isVisible();
                         // Input meant for the window that is gone is dropped.
                         if (Form4)
                             Form4->installEventFilter(&opens);
                         QTest::mouseClick(part<TButton>(Form2, "Button1"), Qt::LeftButton);
                         QTest::keyClick(box, Qt::Key_Return);
                     }}};
        QCOMPARE(app.Run(), 1);
        QVERIFY2(report.startsWith(QStringLiteral("TBROKEN, line 1")), qPrintable(report));
        QVERIFY(mainHidden);
        QVERIFY(!BrokenForm);
        QVERIFY(Form4);
        QVERIFY(!switchOffErrorOpened);
        app.DestroyForms();
        QVERIFY(!Form2);
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
