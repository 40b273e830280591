// The windows that answer the attempts to go online or to leave: the line
// fault, the reinstall chain and the switch-off error.

#include "Probes.h"
#include "Steps.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "shell/pictures/PictureDecoding.h"
#include "windows/Unit10.h"
#include "windows/Unit11.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit9.h"
#include "windows/WindowSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace shell;

namespace {

Picture picture(const char *file)
{
    QFile resource(QStringLiteral(":/pictures/") + QLatin1String(file));
    if (!resource.open(QIODevice::ReadOnly))
        qFatal("no picture %s", file);
    return decodePicture(resource.readAll());
}

const QRgb Grey = qRgb(224, 223, 227);

// Runs an action once, the moment a window gets its input back.
class OnEnabled : public QObject
{
public:
    OnEnabled(QWidget *window, std::function<void()> action) : m_window(window), m_action(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::EnabledChange && m_window->isEnabled() && m_action) {
            const auto action = std::move(m_action);
            m_action = nullptr;
            action();
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_action;
};

// Hands out the events posted so far each time one of the windows gets its
// input back, as an event loop does that delivers posted events within the
// pass that posted them (the Windows one does): a window's loop has then not
// yet looked at its close mark.
class PostedAtOnce : public QObject
{
public:
    explicit PostedAtOnce(std::initializer_list<QWidget *> windows)
    {
        for (QWidget *window : windows)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && static_cast<QWidget *>(watched)->isEnabled())
            QCoreApplication::sendPostedEvents();
        return false;
    }
};

// Notes and closes every error report that appears.
class ReportCloser : public QObject
{
public:
    explicit ReportCloser(QStringList *reports) : m_reports(reports)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                *m_reports << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start(20);
    }

private:
    QStringList *m_reports;
    QTimer m_timer;
};

} // namespace

class FailuresTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_app = startProgram(); }

    void cleanup()
    {
        checkOnlyTheDialupWindowLeft();
        m_app.reset();
    }

    void reinstallChainCollapsesWithOneClick()
    {
        HideLog log{Form3, Form9, Form10, Form11};
        QStringList atFatal, atFirstProgress, atWarning, atSecondProgress;
        QWidget *focusAtFatal = nullptr, *focusAtProgress = nullptr, *focusAtWarning = nullptr;
        Steps steps{
            {active(Form3), [&] {
                atFatal = onScreen();
                focusAtFatal = keyFocus(Form3);
                QTest::keyClick(keyFocus(Form3), Qt::Key_Return);  // "Переустановить"
            }},
            {active(Form9), [&] {
                atFirstProgress = onScreen();
                QVERIFY(Form3->closePending() && !Form3->isEnabled());
                QCOMPARE(part<TProgressBar>(Form9, "ProgressBar1")->value(), 15);
                focusAtProgress = keyFocus(Form9);
                QTest::keyClick(keyFocus(Form9), Qt::Key_Return);  // "Отмена"
            }},
            {active(Form10), [&] {
                atWarning = onScreen();
                focusAtWarning = keyFocus(Form10);
                QTest::keyClick(keyFocus(Form10), Qt::Key_Return);  // "Продолжить"
            }},
            {active(Form11), [&] {
                atSecondProgress = onScreen();
                QVERIFY(Form9->closePending() && Form10->closePending() && !Form11->closePending());
                QCOMPARE(part<TProgressBar>(Form11, "ProgressBar1")->value(), 25);
                QCOMPARE(part<TProgressBar>(Form9, "ProgressBar1")->value(), 15);
                QTimer::singleShot(0, &log, [&] { log.entries << QStringLiteral("next event"); });
                QTest::mouseClick(part<TButton>(Form11, "Button1"), Qt::LeftButton);
            }},
        };
        QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);

        QCOMPARE(atFatal, QStringList({"Form2", "Form3"}));
        QCOMPARE(focusAtFatal, part<TButton>(Form3, "Button1"));
        QCOMPARE(atFirstProgress, QStringList({"Form2", "Form3", "Form9"}));
        QCOMPARE(focusAtProgress, part<TButton>(Form9, "Button1"));
        QCOMPARE(atWarning, QStringList({"Form2", "Form3", "Form9", "Form10"}));
        QCOMPARE(focusAtWarning, part<TButton>(Form10, "Button1"));
        QCOMPARE(atSecondProgress, QStringList({"Form2", "Form3", "Form9", "Form10", "Form11"}));
        QCOMPARE(log.entries, QStringList({"Form11", "Form10", "Form9", "Form3"}));
        QCOMPARE(onScreen(), QStringList({"Form2"}));
        QVERIFY(Form2->isEnabled());
        QVERIFY(part<TLabel>(Form2, "Label7")->isVisible());
        QVERIFY(!part<TLabel>(Form2, "Label8")->isVisible() && !part<TLabel>(Form2, "Label9")->isVisible());
    }

    void heldEnterMovesOneWindowOn()
    {
        // Enter held down on a button of the chain repeats into the window
        // that button opened: the repeats press nothing there, and only a
        // new press moves on.
        QStringList afterRepeats;
        auto holdThenPress = [&](TForm *window) {
            QWindow *handle = window->windowHandle();
            for (int i = 0; i < 5; ++i) {
                qt_handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
                qt_handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            }
            afterRepeats << onScreen().join(QLatin1Char(' ')) + (window->closePending() ? " closing" : "");
            QTest::keyClick(handle, Qt::Key_Return);
        };
        Steps steps{
            {active(Form3), [&] { holdThenPress(Form3); }},
            {active(Form9), [&] { holdThenPress(Form9); }},
            {active(Form10), [&] { holdThenPress(Form10); }},
            {active(Form11), [&] { holdThenPress(Form11); }},
        };
        QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);
        QCOMPARE(afterRepeats, QStringList({"Form2 Form3", "Form2 Form3 Form9", "Form2 Form3 Form9 Form10",
                                            "Form2 Form3 Form9 Form10 Form11"}));
        QCOMPARE(onScreen(), QStringList({"Form2"}));
    }

    void windowBeneathKeepsItsLook_data()
    {
        QTest::addColumn<QString>("beneath");
        QTest::newRow("dial-up window under Fatal Error!") << "Form2";
        QTest::newRow("warning under the second progress window") << "Form10";
    }

    void windowBeneathKeepsItsLook()
    {
        // A window beneath a modal one refuses input but looks exactly as it
        // did while it was the one in use (its focus mark aside, which no
        // inactive window shows; the focus is taken off for the comparison).
        QFETCH(QString, beneath);
        TForm *window = beneath == QLatin1String("Form2") ? static_cast<TForm *>(Form2) : Form10;
        auto look = [window] {
            if (QWidget *focused = window->focusWidget())
                focused->clearFocus();
            return window->grab().toImage();
        };
        QImage before, under;
        bool disabled = false;
        if (window == Form2) {
            Steps once{{active(Form3), [] { Form3->Close(); }}};
            QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);  // writes the status line
            before = look();
        }
        Steps steps{
            {active(Form3), [&] { QTest::keyClick(keyFocus(Form3), Qt::Key_Return); }},
            {active(Form9), [&] { QTest::keyClick(keyFocus(Form9), Qt::Key_Return); }},
            {active(Form10), [&] {
                if (window == Form10)
                    before = look();
                QTest::mouseClick(part<TButton>(Form10, "Button1"), Qt::LeftButton);  // "Продолжить"
            }},
            {active(Form11), [&] {
                under = window->grab().toImage();
                disabled = !window->isEnabled();
                Form11->Close();
            }},
        };
        QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);
        QVERIFY(disabled);
        QCOMPARE(under.size(), before.size());
        int apart = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                apart += before.pixel(x, y) != under.pixel(x, y);
        QVERIFY2(apart == 0, qPrintable(QStringLiteral("%1 pixels changed").arg(apart)));
    }

    void inputBehindAClosingClickWaitsForTheWindowsItLeft_data()
    {
        // The window that gets its input back while a second click arrives:
        // the click comes after the inner windows have gone but before the
        // loops they uncovered have seen their own close marks.
        QTest::addColumn<QString>("uncovered");
        QTest::newRow("warning") << "Form10";
        QTest::newRow("first progress window") << "Form9";
        QTest::newRow("Fatal Error!") << "Form3";
        QTest::newRow("dial-up window") << "Form2";
    }

    void inputBehindAClosingClickWaitsForTheWindowsItLeft()
    {
        if (onWayland())
            QSKIP("no screen positions on Wayland");
        QFETCH(QString, uncovered);
        TForm *window = nullptr;
        for (TForm *form : TApplication::forms())
            if (form->objectName() == uncovered)
                window = form;
        QVERIFY(window);
        int progressShown = 0;
        OnShow counter(Form11, [&] { ++progressShown; });
        QStringList reports;
        ReportCloser closer(&reports);
        auto *cancel = part<TButton>(Form11, "Button1");
        // Over "Отмена" of the second progress window, where "Продолжить" of
        // the warning and "Отмена" of the first progress window lie beneath.
        const QPoint inCancel(cancel->width() / 2, cancel->height() - 4);
        QPoint global;
        QWidget *beneathPoint = nullptr;
        PostedAtOnce postedAtOnce{Form2, Form3, Form9, Form10};
        OnEnabled second(window, [&] {
            const QPoint local = window->mapFromGlobal(global);
            beneathPoint = window->childAt(local);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, local);
        });
        Steps steps{
            {active(Form3), [&] { QTest::keyClick(keyFocus(Form3), Qt::Key_Return); }},
            {active(Form9), [&] { QTest::keyClick(keyFocus(Form9), Qt::Key_Return); }},
            {active(Form10), [&] { QTest::keyClick(keyFocus(Form10), Qt::Key_Return); }},
            {active(Form11), [&] {
                global = cancel->mapToGlobal(inCancel);
                QTest::mouseClick(Form11->windowHandle(), Qt::LeftButton, {}, cancel->mapTo(Form11, inCancel));
            }},
        };
        QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);
        if (window == Form10)
            QCOMPARE(beneathPoint, part<TButton>(Form10, "Button1"));  // the fixture shows the fault
        if (window == Form9)
            QCOMPARE(beneathPoint, part<TButton>(Form9, "Button1"));
        QCOMPARE(progressShown, 1);
        QCOMPARE(reports, QStringList());
        QTRY_COMPARE(onScreen(), QStringList({"Form2"}));
        QVERIFY(part<TLabel>(Form2, "Label7")->isVisible());
    }

    void secondProgressWindowLiesOverTheFirst()
    {
        if (onWayland())
            QSKIP("the compositor places windows on Wayland");
        QRect firstOuter, secondOuter;
        Steps steps{
            {active(Form3), [&] { part<TButton>(Form3, "Button1")->click(); }},
            {active(Form9), [&] {
                firstOuter = Form9->frameGeometry();
                part<TButton>(Form9, "Button1")->click();
            }},
            {active(Form10), [&] { part<TButton>(Form10, "Button1")->click(); }},
            {active(Form11), [&] {
                secondOuter = Form11->frameGeometry();
                part<TButton>(Form11, "Button1")->click();
            }},
        };
        QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);
        QVERIFY(firstOuter.isValid());
        QCOMPARE(secondOuter, firstOuter);
    }

    void warningCloseBoxReturnsToProgress()
    {
        int rounds = 0;
        QStringList afterClose;
        Steps steps{
            {active(Form3), [&] {
                QTest::keyClick(keyFocus(Form3), Qt::Key_Return);  // "Переустановить"
            }},
            {active(Form9), [&] {
                // "Отмена", then the warning's close box, three times over.
                for (rounds = 0; rounds < 3; ++rounds) {
                    Steps inner{{[] { return Form10->isVisible(); }, [&] {
                        QCloseEvent close;
                        QApplication::sendEvent(Form10, &close);
                    }}};
                    QTest::mouseClick(part<TButton>(Form9, "Button1"), Qt::LeftButton);
                    QVERIFY(!Form10->isVisible());
                    QVERIFY(Form9->isEnabled() && !Form9->closePending());
                }
                afterClose = onScreen();
                // Neither progress window nor "Fatal Error!" answers its close box or Esc.
                QCloseEvent close;
                QApplication::sendEvent(Form9, &close);
                QTest::keyClick(Form9, Qt::Key_Escape);
                QVERIFY(Form9->isVisible() && !Form9->closePending());
                Form9->Close();
            }},
        };
        QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);
        QCOMPARE(rounds, 3);
        QCOMPARE(afterClose, QStringList({"Form2", "Form3", "Form9"}));
        QCOMPARE(onScreen(), QStringList({"Form2"}));
    }

    void keyAfterTheWarningsCloseBoxGoesToTheWindowBeneath()
    {
        // Enter pressed right after the warning's close box, before its loop
        // has let it go, is for the window the user then sees: it presses
        // "Отмена" of the progress window, which opens the warning again.
        int warnings = 0;
        OnShow counter(Form10, [&] { ++warnings; });
        Steps steps{
            {active(Form3), [&] { QTest::keyClick(keyFocus(Form3), Qt::Key_Return); }},
            {active(Form9), [&] { QTest::keyClick(keyFocus(Form9), Qt::Key_Return); }},
            {active(Form10), [&] {
                QCloseEvent close;
                QApplication::sendEvent(Form10, &close);
                QTest::keyClick(Form10->windowHandle(), Qt::Key_Return);
            }},
            {Condition([&] { return warnings == 2 && Form10->isVisible(); }, QStringLiteral("the warning to open again")),
             [&] {
                 QCloseEvent close;
                 QApplication::sendEvent(Form10, &close);
             }},
            {Condition([] { return !Form10->isVisible(); }, QStringLiteral("the warning to go again")),
             [&] { Form9->Close(); }},
        };
        QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);
        QCOMPARE(warnings, 2);
        QCOMPARE(onScreen(), QStringList({"Form2"}));
    }

    void switchOffErrorEndsTheProgram_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Выключить") << false;
        QTest::newRow("Выход") << true;
    }

    void switchOffErrorEndsTheProgram()
    {
        QFETCH(bool, fromMenu);
        bool messageBoxSeen = false;
        auto watchForBoxes = [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox *>(w) && w->isVisible()) {
                    messageBoxSeen = true;
                    w->close();
                }
        };
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, watchForBoxes);
        watcher.start(1);
        QStringList shown;
        Steps steps{{active(Form4), [&] {
            shown = onScreen();
            QCOMPARE(keyFocus(Form4), part<TButton>(Form4, "Button1"));
            QTest::mouseClick(part<TButton>(Form4, "Button1"), Qt::LeftButton);
            // The end request is queued; the window is only marked.
            QVERIFY(Form4->isVisible() && Form4->closePending());
        }}};
        if (fromMenu)
            part<TMenuItem>(Form2, "N1")->trigger();
        else
            QTest::mouseClick(part<TButton>(Form2, "Button1"), Qt::LeftButton);
        QCOMPARE(shown, QStringList({"Form2", "Form4"}));
        QTRY_VERIFY(TApplication::terminated());
        QVERIFY(!Form4->isVisible());
        QVERIFY2(holdsFor(200, [&] { return !messageBoxSeen; }), "an error report came up");
    }

    void switchOffErrorCloseBoxOnlyDismisses()
    {
        part<TEdit>(Form2, "Edit1")->setText(QStringLiteral("ламер"));
        Steps steps{[&] {
            QCloseEvent close;
            QApplication::sendEvent(Form4, &close);
        }};
        QTest::mouseClick(part<TButton>(Form2, "Button1"), Qt::LeftButton);
        QVERIFY2(holdsFor(200, [] { return !TApplication::terminated(); }), "the program is ending");
        QCOMPARE(onScreen(), QStringList({"Form2"}));
        QCOMPARE(part<TEdit>(Form2, "Edit1")->text(), QStringLiteral("ламер"));
    }

    void switchOffErrorIsGreyWhateverTheSystemColours()
    {
        QPalette garish = QApplication::palette();
        garish.setColor(QPalette::Window, Qt::magenta);
        Form4->setPalette(garish);
        QImage shot;
        Steps steps{[&] {
            shot = Form4->grab().toImage();
            Form4->Close();
        }};
        Form4->ShowModal();
        QCOMPARE(shot.size(), QSize(248, 129));
        // Outside the button, the sign and the message every pixel is the strips' grey.
        const QRect button = part<TButton>(Form4, "Button1")->geometry();
        const QRect sign = part<TImage>(Form4, "Image6")->geometry();
        const QRect message = part<TImage>(Form4, "Image8")->geometry();
        int checked = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QPoint p(x, y);
                if (button.contains(p) || sign.contains(p) || message.contains(p))
                    continue;
                QCOMPARE(shot.pixel(p), Grey);
                ++checked;
            }
        QVERIFY(checked > 12000);
        // The message picture shows where it was placed: black text on the grey.
        QCOMPARE(shot.pixel(message.topLeft()), Grey);
        QCOMPARE(message.size(), QSize(190, 81));
        QCOMPARE(sign.size(), QSize(37, 37));
    }

    void pictures()
    {
        const Picture strip = picture("grey-strip.bmp");
        QCOMPARE(strip.kind, Picture::Bitmap);
        QCOMPARE(strip.image().size(), QSize(271, 26));
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 271; ++x)
                QCOMPARE(strip.image().pixel(x, y), Grey);

        const Picture sign = picture("error-sign.jpg");
        QCOMPARE(sign.kind, Picture::Jpeg);
        const QImage s = sign.image();
        QCOMPARE(s.size(), QSize(37, 37));
        const QColor red = s.pixelColor(18, 9);
        QVERIFY2(red.red() > 180 && red.green() < 50 && red.blue() < 50, qPrintable(red.name()));
        for (const QPoint &p : {QPoint(18, 18), QPoint(15, 15), QPoint(21, 15), QPoint(15, 21), QPoint(21, 21)}) {
            const QColor white = s.pixelColor(p);
            QVERIFY2(white.red() > 200 && white.green() > 200 && white.blue() > 200, qPrintable(white.name()));
        }
        const QColor corner = s.pixelColor(0, 0);
        QVERIFY(qAbs(corner.red() - 224) < 12 && qAbs(corner.green() - 223) < 12 && qAbs(corner.blue() - 227) < 12);

        const QImage message = picture("message.bmp").image();
        QCOMPARE(message.size(), QSize(190, 81));
        // Five lines of black text whose tops lie 16 pixels apart.
        QList<int> inkRows;
        for (int y = 0; y < message.height(); ++y)
            for (int x = 0; x < message.width(); ++x)
                if (message.pixel(x, y) == qRgb(0, 0, 0)) {
                    inkRows << y;
                    break;
                }
        QList<int> lineStarts;
        for (int y : inkRows)
            if (!inkRows.contains(y - 1))
                lineStarts << y;
        QCOMPARE(lineStarts.size(), 5);
        for (int i = 1; i < 5; ++i)
            QCOMPARE(lineStarts[i] - lineStarts[i - 1], 16);
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(FailuresTest)
#include "tst_failures.moc"
