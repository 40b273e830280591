// The window model on small windows: modal loops, close, the end request,
// the refusal and its report, focus and keys, placement (on several
// monitors, the windows kept on them as they change, and the windows
// following a page's desktop as it changes size), input to disabled
// windows, stacking and tooltips.

#include "Fixture.h"
#include "Probes.h"
#include "Steps.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "shell/base/ErrorReport.h"
#include "shell/window/Monitors.h"
#include "shell/window/Monitors.h"
#include "shell/window/Placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QtTest>

#ifdef ZAKHOD_HAVE_QPA_HEADERS
#include <qpa/qplatformnativeinterface.h>
#endif

#include <cmath>

#include <memory>

using namespace shell;

namespace {

QString dialog(const QString &name, const QString &extra, const QString &components)
{
    return QStringLiteral("object %1: T%2\n  Caption = \"%1\"\n  ClientWidth = 200\n  ClientHeight = 100\n"
                          "  Position = poScreenCenter\n%3%4end\n")
        .arg(name, name.toUpper(), extra, components);
}

QString button(int number, int tabOrder, const QString &handler)
{
    return QStringLiteral("  object Button%1: TButton\n    Left = 10\n    Top = %2\n    Width = 75\n    Height = 25\n"
                          "    Caption = \"B%1\"\n    TabOrder = %3\n    OnClick = %4\n  end\n")
        .arg(number).arg(10 + 30 * (number - 1)).arg(tabOrder).arg(handler);
}

// The region of a window drawn again, in the window's coordinates: what it
// and its components paint.
class DrawnAgain : public QObject
{
public:
    explicit DrawnAgain(QWidget *window) : m_window(window)
    {
        window->installEventFilter(this);
        for (QWidget *component : window->findChildren<QWidget *>())
            component->installEventFilter(this);
    }
    QRegion region() const { return m_region; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            m_region += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_window, QPoint()));
        }
        return false;
    }

private:
    QWidget *m_window;
    QRegion m_region;
};

// The offscreen platform's monitors, set as the test needs them and put
// back as they were when it is done. Through the platform's own interface,
// so that the toolkit reports the change as it reports a user's monitors
// changing: screens added, removed and resized.
class OffscreenMonitors
{
public:
    OffscreenMonitors()
    {
#ifdef ZAKHOD_HAVE_QPA_HEADERS
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            return;
        m_native = QGuiApplication::platformNativeInterface();
        using Get = QJsonObject (*)(QPlatformNativeInterface *);
        const auto get = reinterpret_cast<Get>(m_native->nativeResourceForIntegration("configuration"));
        m_set = reinterpret_cast<Set>(m_native->nativeResourceForIntegration("setConfiguration"));
        if (get && m_set)
            m_original = get(m_native);
#endif
    }
    ~OffscreenMonitors()
    {
        if (usable() && m_changed)
            m_set(m_original, m_native);
    }
    bool usable() const { return m_set && !m_original.isEmpty(); }

    // Names sort the monitors: the one whose name comes first is primary
    // when the primary one goes. Windows made from now on have no frame.
    void set(const QList<std::pair<QString, QRect>> &monitors)
    {
        QJsonArray screens;
        for (const auto &[name, rect] : monitors)
            screens.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("x"), rect.x()},
                                       {QStringLiteral("y"), rect.y()}, {QStringLiteral("width"), rect.width()},
                                       {QStringLiteral("height"), rect.height()}});
        QJsonObject configuration = m_original;
        configuration[QStringLiteral("screens")] = screens;
        configuration[QStringLiteral("windowFrameMargins")] = false;
        m_set(configuration, m_native);
        m_changed = true;
    }

private:
    using Set = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    QPlatformNativeInterface *m_native = nullptr;
    Set m_set = nullptr;
    QJsonObject m_original;
    bool m_changed = false;
};

} // namespace

class WindowModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_app = std::make_unique<TApplication>();
        m_app->Initialize();
        m_app->Title = QStringLiteral("Заход к провайдеру в сети");
        // The main window: a button that counts, a field, a label with a menu.
        m_main = new Fixture(QStringLiteral("TMAIN"),
                             dialog(QStringLiteral("Main"), QStringLiteral("  PopupMenu = PopupMenu1\n  BorderIcons = [biSystemMenu]\n"),
                                    button(1, 0, QStringLiteral("Count"))
                                        + QStringLiteral("  object Edit1: TEdit\n    Left = 100\n    Top = 10\n    Width = 90\n"
                                                         "    Height = 21\n    TabOrder = 1\n  end\n"
                                                         "  object PopupMenu1: TPopupMenu\n    object N1: TMenuItem\n"
                                                         "      Caption = \"Entry\"\n      OnClick = N1Click\n    end\n  end\n")),
                             {{QStringLiteral("Count"), [this] { ++m_count; }},
                              {QStringLiteral("N1Click"), [this] { ++m_count; }}});
        m_app->adopt(m_main);
        m_main->showPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        m_count = 0;
    }

    void cleanup()
    {
        // No window may be left modal, disabled or on screen but the main one.
        for (TForm *form : TApplication::forms()) {
            QVERIFY2(!form->isModal(), qPrintable(form->objectName()));
            QVERIFY2(form->isEnabled(), qPrintable(form->objectName()));
            QVERIFY2(form == m_main || !form->isVisible(), qPrintable(form->objectName()));
        }
        QVERIFY(!QApplication::activeModalWidget());
        m_app.reset();
        m_main = nullptr;
    }

    void chainCollapsesInnermostFirstWithinOneClick()
    {
        Fixture *a = nullptr, *b = nullptr, *c = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, button(1, 0, QStringLiteral("Next"))),
                        {{QStringLiteral("Next"), [&] { a->Close(); b->ShowModal(); }}});
        b = new Fixture(QStringLiteral("TB"), dialog(QStringLiteral("B"), {}, button(1, 0, QStringLiteral("Next"))),
                        {{QStringLiteral("Next"), [&] { b->Close(); c->ShowModal(); }}});
        c = new Fixture(QStringLiteral("TC"), dialog(QStringLiteral("C"), {}, button(1, 0, QStringLiteral("Done"))),
                        {{QStringLiteral("Done"), [&] { c->Close(); }}});
        for (TForm *f : {a, b, c})
            m_app->adopt(f);
        HideLog log;
        for (TForm *f : {a, b, c})
            log.watch(f);
        bool sawChain = false;
        Steps steps{
            [&] { QTest::mouseClick(a->findChild<TButton *>(QStringLiteral("Button1")), Qt::LeftButton); },
            [&] { QTest::mouseClick(b->findChild<TButton *>(QStringLiteral("Button1")), Qt::LeftButton); },
            [&] {
                // A handler that closed its own window and opened another
                // leaves it on screen, disabled, marked, under the new one.
                sawChain = a->isVisible() && b->isVisible() && c->isVisible() && !a->isEnabled() && !b->isEnabled()
                        && c->isEnabled() && a->closePending() && b->closePending() && !c->closePending()
                        && !m_main->isEnabled();
                QTimer::singleShot(0, &log, [&] { log.entries << QStringLiteral("next event"); });
                QTest::mouseClick(c->findChild<TButton *>(QStringLiteral("Button1")), Qt::LeftButton);
            },
        };
        a->ShowModal();
        QVERIFY(sawChain);
        QCOMPARE(log.entries, QStringList({"C", "B", "A"}));
        QVERIFY(m_main->isEnabled());
        QTRY_VERIFY(log.entries.contains(QStringLiteral("next event")));
    }

    void closeBoxActsAsClose_data()
    {
        QTest::addColumn<QString>("icons");
        QTest::addColumn<bool>("closes");
        QTest::newRow("close box") << "[biSystemMenu]" << true;
        QTest::newRow("no close box") << "[]" << false;
    }

    void closeBoxActsAsClose()
    {
        QFETCH(QString, icons);
        QFETCH(bool, closes);
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"),
                              dialog(QStringLiteral("A"), QStringLiteral("  BorderIcons = %1\n").arg(icons),
                                     button(1, 0, QStringLiteral("Done"))),
                              {{QStringLiteral("Done"), [&] { a->Close(); }}});
        m_app->adopt(a);
        bool stillOpen = false, mainAlive = false;
        Steps steps{
            [&] {
                // A close request to the disabled main window does nothing.
                QCloseEvent mainClose;
                QApplication::sendEvent(m_main, &mainClose);
                mainAlive = m_main->isVisible() && !TApplication::terminated();
                // The close box marks the window as Close() does; without
                // one the window stays, and the step closes it.
                QCloseEvent close;
                QApplication::sendEvent(a, &close);
                stillOpen = !a->closePending();
                if (stillOpen)
                    a->Close();
            },
        };
        a->ShowModal();
        QVERIFY(mainAlive);
        QVERIFY(!a->isVisible());
        QCOMPARE(stillOpen, !closes);
    }

    void closeOfMainWindowEndsAfterUnwinding()
    {
        Fixture *b = nullptr;
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, button(1, 0, QStringLiteral("Open"))),
                              {{QStringLiteral("Open"), [&] { b->ShowModal(); }}});
        b = new Fixture(QStringLiteral("TB"), dialog(QStringLiteral("B"), {}, button(1, 0, QStringLiteral("End"))),
                              {{QStringLiteral("End"), [this] { m_main->Close(); }}});
        m_app->adopt(a);
        m_app->adopt(b);
        HideLog log;
        log.watch(a);
        log.watch(b);
        log.watch(m_main);
        Steps steps{
            [&] { QTest::mouseClick(a->findChild<TButton *>(QStringLiteral("Button1")), Qt::LeftButton); },
            [&] {
                QTest::mouseClick(b->findChild<TButton *>(QStringLiteral("Button1")), Qt::LeftButton);
                // The end request is queued: nothing has gone yet.
                log.entries << (b->isVisible() && a->isVisible() && m_main->isVisible() ? "all open" : "closed early");
            },
        };
        a->ShowModal();
        QVERIFY(TApplication::terminated());
        // The main window stays until the program exits.
        QCOMPARE(log.entries, QStringList({"all open", "B", "A"}));
        QVERIFY(m_main->isVisible());
    }

    void refusalIsReportedAndAbandonsTheHandler()
    {
        bool reachedAfterRefusal = false;
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, button(1, 0, QStringLiteral("Again"))),
                              {{QStringLiteral("Again"), [&] {
                                    a->ShowModal();
                                    reachedAfterRefusal = true;
                                }}});
        m_app->adopt(a);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        bool secondLoop = false;
        Steps steps{
            [&] { QTest::mouseClick(a->findChild<TButton *>(QStringLiteral("Button1")), Qt::LeftButton); },
            [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = int(box->buttons().size());
                box->button(QMessageBox::Ok)->click();
            },
            [&] {
                secondLoop = !a->isVisible() || !a->isModal();
                a->Close();
            },
        };
        a->ShowModal();
        QCOMPARE(title, QStringLiteral("Заход к провайдеру в сети"));
        QCOMPARE(text, QStringLiteral("Cannot make a visible window modal."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
        QVERIFY(!reachedAfterRefusal);
        QVERIFY(!secondLoop);
    }

    void refusesAWindowOnScreenOrDisabled_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("on screen") << true;
        QTest::newRow("disabled") << false;
    }

    void refusesAWindowOnScreenOrDisabled()
    {
        QFETCH(bool, onScreen);
        Fixture *a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, {}));
        m_app->adopt(a);
        if (onScreen)
            a->showPlaced();
        else
            a->setEnabled(false);
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, a->ShowModal());
        QVERIFY(!a->isModal());
        QCOMPARE(a->isVisible(), onScreen);
        a->hide();
        a->setEnabled(true);
    }

    void windowBeneathGetsItsFocusBackThoughNotActive()
    {
        // The window beneath was not the active one when the modal window
        // opened (the user was in another program): it gets back the
        // component that had its focus all the same.
        auto *edit = m_main->findChild<TEdit *>(QStringLiteral("Edit1"));
        edit->setFocus();
        QApplication::setActiveWindow(nullptr);
        QVERIFY(QTest::qWaitFor([] { return !QApplication::activeWindow(); }));
        Fixture *a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, {}));
        m_app->adopt(a);
        Steps steps{{shown(a), [&] { a->Close(); }}};
        a->ShowModal();
        QCOMPARE(m_main->focusWidget(), edit);
    }

    void focusInAWindowNeverActiveIsKept()
    {
        // Where a modal window never becomes the active one (a compositor
        // that activates nothing), the component given the focus in it is
        // still the one it opens with next time.
        Fixture *a = new Fixture(QStringLiteral("TA"),
                                 dialog(QStringLiteral("A"), {},
                                        button(1, 0, QStringLiteral("Done"))
                                            + QStringLiteral("  object Edit1: TEdit\n    Left = 100\n    Top = 10\n"
                                                             "    Width = 90\n    Height = 21\n    TabOrder = 1\n  end\n")),
                                 {{QStringLiteral("Done"), [] {}}});
        m_app->adopt(a);
        auto *edit = a->findChild<TEdit *>(QStringLiteral("Edit1"));
        Steps steps{{shown(a), [&] {
            QApplication::setActiveWindow(nullptr);
            edit->setFocus();
            a->Close();
        }}};
        a->ShowModal();
        QWidget *reopened = nullptr;
        Steps again{{shown(a), [&] {
            reopened = a->focusWidget();
            a->Close();
        }}};
        a->ShowModal();
        QCOMPARE(reopened, edit);
    }

    void openingReleasesTheMouse()
    {
        // A component that holds the mouse (a button pressed down, say)
        // lets it go when a window opens over it.
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, {}));
        m_app->adopt(a);
        m_main->findChild<TButton *>(QStringLiteral("Button1"))->grabMouse();
        QWidget *grabber = m_main;
        Steps steps{[&] {
            grabber = QWidget::mouseGrabber();
            a->Close();
        }};
        a->ShowModal();
        QCOMPARE(grabber, nullptr);
    }

    void reportAddsFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("report");
        QTest::newRow("letter") << "Cannot make a visible window modal" << "Cannot make a visible window modal.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("below full stop") << "Stop!" << "Stop!";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("slash") << "a/" << "a/.";
        QTest::newRow("Cyrillic") << "Ошибка" << "Ошибка.";
        QTest::newRow("empty") << "" << "";
    }

    void reportAddsFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, report);
        QCOMPARE(reportText(message), report);
    }

    void focusTabAndKeys()
    {
        int pressed = 0;
        const QString radios = QStringLiteral(
            "  object RadioButton1: TRadioButton\n    Left = 100\n    Top = 10\n    Width = 90\n    Height = 17\n"
            "    Caption = \"R1\"\n    TabOrder = 1\n  end\n"
            "  object RadioButton2: TRadioButton\n    Left = 100\n    Top = 30\n    Width = 90\n    Height = 17\n"
            "    Caption = \"R2\"\n    TabOrder = 2\n  end\n"
            "  object Edit1: TEdit\n    Left = 100\n    Top = 60\n    Width = 90\n    Height = 21\n    TabOrder = 3\n  end\n"
            "  object ProgressBar1: TProgressBar\n    Left = 10\n    Top = 80\n    Width = 50\n    Height = 10\n"
            "    Position = 15\n    TabOrder = 4\n  end\n");
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"),
                              dialog(QStringLiteral("A"), {}, radios + button(1, 0, QStringLiteral("Press"))),
                              {{QStringLiteral("Press"), [&] { ++pressed; }}});
        m_app->adopt(a);
        auto *b1 = a->findChild<TButton *>(QStringLiteral("Button1"));
        auto *r1 = a->findChild<TRadioButton *>(QStringLiteral("RadioButton1"));
        auto *r2 = a->findChild<TRadioButton *>(QStringLiteral("RadioButton2"));
        auto *edit = a->findChild<TEdit *>(QStringLiteral("Edit1"));
        QList<QWidget *> firstRound, secondRound;
        QWidget *reopened = nullptr;
        bool escapeKeptOpen = false;
        Steps steps{
            [&] {
                QVERIFY(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
                // No option is checked: neither is a tab stop.
                firstRound << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                firstRound << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                firstRound << QApplication::focusWidget();
                // Enter presses the focused button; Esc does nothing.
                QTest::keyClick(b1, Qt::Key_Return);
                QTest::keyClick(b1, Qt::Key_Enter);
                QTest::keyClick(a, Qt::Key_Escape);
                QTest::keyClick(b1, Qt::Key_Escape);
                escapeKeptOpen = a->isVisible() && !a->closePending();
                // A click checks an option; then it is the group's tab stop,
                // and the arrows move the check through the group.
                QTest::mouseClick(r2, Qt::LeftButton);
                QTest::keyClick(r2, Qt::Key_Up);
                secondRound << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                secondRound << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                secondRound << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                secondRound << QApplication::focusWidget();
                a->Close();
            },
        };
        a->ShowModal();
        QCOMPARE(firstRound, QList<QWidget *>({b1, edit, b1}));
        QCOMPARE(pressed, 2);
        QVERIFY(escapeKeptOpen);
        QVERIFY(r1->isChecked() && !r2->isChecked());
        QCOMPARE(secondRound, QList<QWidget *>({r1, edit, b1, r1}));

        // Opened again, the component that held the focus last gets it back.
        Steps again{[&] {
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == a; }));
            reopened = QApplication::focusWidget();
            a->Close();
        }};
        a->ShowModal();
        QCOMPARE(reopened, r1);
    }

    void placement()
    {
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, button(1, 0, QStringLiteral("Done"))),
                              {{QStringLiteral("Done"), [&] { a->Close(); }}});
        m_app->adopt(a);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QRect first;
        Steps steps{[&] {
            first = a->geometry();
            a->move(a->pos() + QPoint(37, 23));  // the user drags it away
            a->Close();
        }};
        a->ShowModal();
        const std::optional<QMargins> frame = predictFrameMargins(a);
        QVERIFY2(frame, "no frame predicted off X11");
        QCOMPARE(first.topLeft(), centredClientPosition(screen, QSize(200, 100), *frame));
        QCOMPARE(first.size(), QSize(200, 100));

        QPoint second;
        Steps again{[&] {
            second = a->geometry().topLeft();
            a->Close();
        }};
        a->ShowModal();
        QCOMPARE(second, first.topLeft() + QPoint(37, 23));
    }

    void centring_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("no frame") << QRect(0, 0, 800, 600) << QSize(325, 295) << QMargins() << QPoint(237, 152);
        QTest::newRow("frame") << QRect(0, 0, 1024, 768) << QSize(325, 295) << QMargins(1, 22, 1, 1)
                               << QPoint(1 + 348, 22 + 225);
        QTest::newRow("odd remainder rounds down") << QRect(0, 0, 801, 601) << QSize(200, 100) << QMargins()
                                                   << QPoint(300, 250);
        QTest::newRow("larger than the screen") << QRect(0, 0, 300, 200) << QSize(400, 591) << QMargins(2, 20, 2, 2)
                                                << QPoint(2, 20);
        QTest::newRow("second screen") << QRect(1024, 0, 800, 600) << QSize(200, 100) << QMargins()
                                       << QPoint(1024 + 300, 250);
    }

    void centring()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, client);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, expected);
        QCOMPARE(centredClientPosition(screen, client, frame), expected);
    }

    // At a scale above 1 the X server reports frames in its own pixels and
    // the program places windows in units of several of them: a window
    // centred with such a frame stands, in the server's pixels, within a
    // pixel of the middle, and at scale 1 exactly in it.
    void centringAtAScale_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QMargins>("pixels");
        QTest::newRow("scale 1") << 1.0 << QMargins(0, 37, 0, 0);
        // GNOME's compositor at scale 2 draws an X window's title bar 37 of
        // the server's pixels high.
        QTest::newRow("scale 2, odd title bar") << 2.0 << QMargins(0, 37, 0, 0);
        QTest::newRow("scale 2, sides") << 2.0 << QMargins(5, 58, 5, 5);
        QTest::newRow("scale 1.5") << 1.5 << QMargins(6, 31, 6, 6);
    }

    void centringAtAScale()
    {
        QFETCH(qreal, ratio);
        QFETCH(QMargins, pixels);
        const QRect screen(0, 0, 1024, 768);
        const QSize client(325, 295);
        const QPoint at = centredClientPosition(screen, client, pixels, ratio);
        const double outerLeft = at.x() * ratio - pixels.left(), outerTop = at.y() * ratio - pixels.top();
        const double middleLeft = (screen.width() * ratio - (client.width() * ratio + pixels.left() + pixels.right())) / 2;
        const double middleTop = (screen.height() * ratio - (client.height() * ratio + pixels.top() + pixels.bottom())) / 2;
        const double within = ratio == 1.0 ? 0.5 : 1.0;
        QVERIFY2(std::abs(outerLeft - middleLeft) <= within, qPrintable(QStringLiteral("left %1, middle %2").arg(outerLeft).arg(middleLeft)));
        QVERIFY2(std::abs(outerTop - middleTop) <= within, qPrintable(QStringLiteral("top %1, middle %2").arg(outerTop).arg(middleTop)));
    }

    // Where the client area asked for with centre gravity ends up, with the
    // frame KWin draws around it: KWin keeps the middle of what was asked for
    // as the middle of its frame, rounding half the difference of the
    // frame's sides towards the top and the left.
    static QPoint placedByCentreGravity(const QPoint &asked, const QMargins &frame)
    {
        return asked + QPoint((frame.left() - frame.right()) / 2, (frame.top() - frame.bottom()) / 2);
    }

    void centringByGravity_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("offCentre");
        // KWin with its Breeze decoration: a 41-pixel title bar, no sides.
        QTest::newRow("dial-up window") << QSize(325, 295) << QMargins(0, 41, 0, 0) << QPoint();
        QTest::newRow("Fatal Error!") << QSize(308, 109) << QMargins(0, 41, 0, 0) << QPoint();
        QTest::newRow("even height") << QSize(198, 102) << QMargins(0, 41, 0, 0) << QPoint();
        QTest::newRow("sides and bottom") << QSize(325, 295) << QMargins(4, 27, 4, 4) << QPoint();
        QTest::newRow("even height, even frame") << QSize(198, 102) << QMargins(5, 29, 5, 5) << QPoint();
        // An outer rectangle of odd height cannot stand exactly in the middle
        // of an even screen: it is a pixel lower than the program would put
        // it, never more.
        QTest::newRow("odd outer height") << QSize(325, 295) << QMargins(0, 40, 0, 0) << QPoint(0, 1);
    }

    void centringByGravity()
    {
        QFETCH(QSize, client);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, offCentre);
        const QRect screen(0, 0, 1024, 768);
        QCOMPARE(placedByCentreGravity(gravityCentredClientPosition(screen, client), frame),
                 centredClientPosition(screen, client, frame) + offCentre);
    }

    // Two monitors side by side as a user has them: a wide one and, to its
    // right, a smaller one, its top level with the first's.
    static QList<QRect> sideBySide() { return {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}; }

    void monitorHoldingAWindow_data()
    {
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<qsizetype>("expected");
        const QList<QRect> two = sideBySide();
        QTest::newRow("on the second") << two << QRect(2000, 100, 300, 200) << qsizetype(1);
        QTest::newRow("across, most on the first") << two << QRect(1700, 100, 300, 200) << qsizetype(0);
        QTest::newRow("across, most on the second") << two << QRect(1800, 100, 300, 200) << qsizetype(1);
        // Wider on the second, but the second ends higher: more of its area
        // lies on the first.
        QTest::newRow("across, low down") << two << QRect(1800, 950, 300, 200) << qsizetype(0);
        QTest::newRow("equal parts go to the first listed") << two << QRect(1820, 100, 200, 200) << qsizetype(0);
        QTest::newRow("equal parts, listed the other way") << QList<QRect>{two[1], two[0]} << QRect(1820, 100, 200, 200)
                                                          << qsizetype(0);
        QTest::newRow("off every monitor, to the right") << two << QRect(3300, 100, 200, 100) << qsizetype(1);
        QTest::newRow("off every monitor, below the second") << two << QRect(2500, 1040, 100, 30) << qsizetype(1);
        QTest::newRow("off every monitor, below and left") << two << QRect(-500, 2000, 100, 100) << qsizetype(0);
        QTest::newRow("no monitor") << QList<QRect>() << QRect(0, 0, 100, 100) << qsizetype(-1);
    }

    void monitorHoldingAWindow()
    {
        QFETCH(QList<QRect>, monitors);
        QFETCH(QRect, window);
        QFETCH(qsizetype, expected);
        QCOMPARE(monitorHolding(monitors, window), expected);
    }

    void windowKeptOnTheMonitors_data()
    {
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("shift");
        const QList<QRect> two = sideBySide();
        // The dial-up window centred on a 1920x1080 screen, by its frame.
        const QRect dialup(796, 382, 327, 316);
        QTest::newRow("whole on one") << QList<QRect>{two[0]} << dialup << QPoint();
        QTest::newRow("across two, whole on them") << two << QRect(1800, 100, 300, 200) << QPoint();
        QTest::newRow("the screen made 1024x768") << QList<QRect>{QRect(0, 0, 1024, 768)} << dialup << QPoint(-99, 0);
        QTest::newRow("the screen made 800x600") << QList<QRect>{QRect(0, 0, 800, 600)} << dialup << QPoint(-323, -98);
        // Below the second monitor's bottom: up onto it is the shorter way.
        QTest::newRow("below the smaller one's bottom") << two << QRect(2100, 900, 300, 200) << QPoint(0, -76);
        QTest::newRow("its monitor gone") << QList<QRect>{two[0]} << QRect(2460, 462, 200, 100) << QPoint(-740, 0);
        QTest::newRow("above and left of every monitor") << two << QRect(-400, -300, 200, 100) << QPoint(400, 300);
        QTest::newRow("larger than the monitor") << QList<QRect>{QRect(0, 0, 300, 200)} << QRect(50, -30, 400, 591)
                                                 << QPoint(-50, 30);
        // As near to either monitor: onto the first listed.
        const QList<QRect> stacked{QRect(0, 0, 1000, 1000), QRect(0, 1000, 1000, 1000)};
        QTest::newRow("as near to two") << stacked << QRect(-100, 950, 100, 100) << QPoint(100, -50);
        QTest::newRow("as near to two, listed the other way") << QList<QRect>{stacked[1], stacked[0]}
                                                              << QRect(-100, 950, 100, 100) << QPoint(100, 50);
    }

    void windowKeptOnTheMonitors()
    {
        QFETCH(QList<QRect>, monitors);
        QFETCH(QRect, window);
        QFETCH(QPoint, shift);
        QCOMPARE(shiftOntoMonitors(monitors, window), shift);
    }

    // A window opens on the monitor that holds most of the window that opens
    // it. When a monitor goes, the windows on screen that stood on it move
    // onto the one left, as little as they can, and a window hidden then
    // comes back there; a window still whole on the monitors stays put.
    void windowsFollowTheirMonitors()
    {
        OffscreenMonitors screens;
        if (!screens.usable())
            QSKIP("the platform's monitors cannot be changed here (offscreen platform and its headers needed)");
        const QRect left = sideBySide()[0], right = sideBySide()[1];
        screens.set({{QStringLiteral("A"), left}, {QStringLiteral("B"), right}});
        QTRY_COMPARE(monitorRects(), sideBySide());
        const QPoint mainAt = m_main->pos();
        QVERIFY2(left.contains(m_main->frameGeometry()), "the main window is not on the first monitor");

        Fixture *a = nullptr, *b = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, button(1, 0, QStringLiteral("Done"))),
                        {{QStringLiteral("Done"), [&] { a->Close(); }}});
        b = new Fixture(QStringLiteral("TB"), dialog(QStringLiteral("B"), {}, button(1, 0, QStringLiteral("Done"))),
                        {{QStringLiteral("Done"), [&] { b->Close(); }}});
        for (TForm *f : {a, b})
            m_app->adopt(f);
        const QSize client(200, 100);
        const auto frameOff = [](const QWidget *w) { return w->frameGeometry() != w->geometry(); };
        QPoint aFirst, bFirst;
        Steps steps{
            [&] {
                aFirst = a->pos();
                QVERIFY2(!frameOff(a), "the test's windows are to have no frame");
                a->move(1880, 300);  // dragged across, most of it onto the second monitor
                b->ShowModal();
            },
            [&] {
                bFirst = b->pos();
                screens.set({{QStringLiteral("A"), left}});
            },
            {{[&] { return b->x() != bFirst.x(); }, QStringLiteral("B to move off the monitor that went")}, [&] {
                 QCOMPARE(b->geometry(), QRect(QPoint(left.right() + 1 - client.width(), bFirst.y()), client));
                 QTRY_COMPARE(a->geometry(), QRect(QPoint(left.right() + 1 - client.width(), 300), client));
                 b->Close();
             }},
            {active(a), [&] {
                 screens.set({{QStringLiteral("A"), left}, {QStringLiteral("B"), right}});
                 QTRY_COMPARE(monitorRects(), sideBySide());
                 a->move(2500, 600);  // dragged wholly onto the second monitor
                 a->Close();
             }},
        };
        a->ShowModal();
        QCOMPARE(aFirst, centredClientPosition(left, client, QMargins()));
        QCOMPARE(bFirst, centredClientPosition(right, client, QMargins()));

        // The second monitor goes while the window is hidden.
        screens.set({{QStringLiteral("A"), left}});
        QTRY_COMPARE(monitorRects(), QList<QRect>{left});
        QRect aAgain;
        Steps again{[&] {
            aAgain = a->geometry();
            a->Close();
        }};
        a->ShowModal();
        QCOMPARE(aAgain, QRect(QPoint(left.right() + 1 - client.width(), 600), client));
        QCOMPARE(m_main->pos(), mainAt);
    }

    // A page's desktop that changes size (a phone turned) takes the windows
    // along with its middle: a window centred on it stays centred, a window
    // dragged aside keeps its place beside it, and a window shown before
    // and hidden now comes back where it would have stood.
    void windowsMoveWithTheDesktop()
    {
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, button(1, 0, QStringLiteral("Done"))),
                        {{QStringLiteral("Done"), [&] { a->Close(); }}});
        m_app->adopt(a);
        Fixture *b = nullptr;
        b = new Fixture(QStringLiteral("TB"), dialog(QStringLiteral("B"), {}, button(1, 0, QStringLiteral("Done"))),
                        {{QStringLiteral("Done"), [&] { b->Close(); }}});
        m_app->adopt(b);
        QPoint bShown;
        Steps once{[&] {
            bShown = b->pos();
            b->Close();
        }};
        b->ShowModal();
        const QRect before(0, 0, 1024, 768);
        const QRect turned(0, 0, 600, 1000);
        const QPoint shift = turned.center() - before.center();
        const QPoint mainAt = m_main->pos();
        QPoint aAt;
        QPoint aAfter;
        Steps steps{[&] {
            a->move(a->pos() + QPoint(37, 23));  // the user drags it away
            aAt = a->pos();
            moveWindowsWithDesktop(before, turned);
            aAfter = a->pos();
            moveWindowsWithDesktop(turned, turned);  // the same size again moves nothing
            QCOMPARE(a->pos(), aAfter);
            a->Close();
        }};
        a->ShowModal();
        QCOMPARE(aAfter, aAt + shift);
        QCOMPARE(m_main->pos(), mainAt + shift);
        QPoint bAgain;
        Steps again{[&] {
            bAgain = b->pos();
            b->Close();
        }};
        b->ShowModal();
        QCOMPARE(bAgain, bShown + shift);
    }

    void disabledWindowTakesNoInput()
    {
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, button(1, 0, QStringLiteral("Done"))),
                              {{QStringLiteral("Done"), [&] { a->Close(); }}});
        m_app->adopt(a);
        auto *mainButton = m_main->findChild<TButton *>(QStringLiteral("Button1"));
        auto *edit = m_main->findChild<TEdit *>(QStringLiteral("Edit1"));
        bool menuShown = true;
        Steps steps{
            [&] {
                QTest::mouseClick(mainButton, Qt::LeftButton);
                QTest::keyClick(mainButton, Qt::Key_Return);
                QTest::keyClicks(edit, QStringLiteral("abc"));
                QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(150, 80), m_main->mapToGlobal(QPoint(150, 80)));
                QApplication::sendEvent(m_main, &menu);
                menuShown = m_main->popupMenu()->isVisible();
                a->Close();
            },
        };
        a->ShowModal();
        QCOMPARE(m_count, 0);
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!menuShown);

        // Once the modal window is gone, the same input works.
        QTest::mouseClick(mainButton, Qt::LeftButton);
        QCOMPARE(m_count, 1);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(150, 80), m_main->mapToGlobal(QPoint(150, 80)));
        QApplication::sendEvent(m_main, &menu);
        QTRY_VERIFY(m_main->popupMenu()->isVisible());
        m_main->popupMenu()->actions().first()->trigger();
        m_main->popupMenu()->hide();
        QCOMPARE(m_count, 2);
    }

    void windowBeneathIsDrawnAgainOnlyWhereItsLookChanges()
    {
        // Beneath a modal window the main one keeps its look: only the
        // button under the pointer, which loses its hover, and the field,
        // which loses its focus, are drawn again, there and back.
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, button(1, 0, QStringLiteral("Done"))),
                        {{QStringLiteral("Done"), [&] { a->Close(); }}});
        m_app->adopt(a);
        auto *hovered = m_main->findChild<TButton *>(QStringLiteral("Button1"));
        auto *edit = m_main->findChild<TEdit *>(QStringLiteral("Edit1"));
        edit->setFocus();
        QCursor::setPos(hovered->mapToGlobal(hovered->rect().center()));
        QTRY_VERIFY(hovered->underMouse());
        QTRY_VERIFY(edit->hasFocus());
        const QRegion changing = QRegion(hovered->geometry()) + edit->geometry();
        std::unique_ptr<DrawnAgain> drawn = std::make_unique<DrawnAgain>(m_main);
        QRegion disabling;
        Steps steps{
            {Condition([&] { return !m_main->isEnabled() && drawn->region().contains(hovered->geometry()); },
                       QStringLiteral("the button under the pointer drawn again")),
             [&] {
                 disabling = drawn->region();
                 drawn = std::make_unique<DrawnAgain>(m_main);
                 a->Close();
             }},
        };
        a->ShowModal();
        QVERIFY(m_main->isEnabled());
        QVERIFY2((disabling - changing).isEmpty(), "drawn again beneath the modal window where nothing changed");
        QTRY_VERIFY(drawn->region().contains(hovered->geometry()));
        QVERIFY2((drawn->region() - changing).isEmpty(), "drawn again where nothing changed as the input came back");
    }

    void componentSemantics()
    {
        const QString components = QStringLiteral(
            "  object Label1: TLabel\n    Left = 8\n    Top = 8\n    Caption = \"Выберете сеть\"\n  end\n"
            "  object Edit1: TEdit\n    Left = 0\n    Top = 0\n    Width = 60\n    Height = 21\n    TabOrder = 0\n  end\n"
            "  object Label2: TLabel\n    Left = 8\n    Top = 8\n    Caption = \"W\"\n    Font.Name = \"Verdana\"\n"
            "    Font.Height = -64\n    Font.Color = clRed\n    Font.Charset = RUSSIAN_CHARSET\n  end\n"
            "  object Image1: TImage\n    Left = 1\n    Top = 2\n    Width = 30\n    Height = 31\n"
            "    Picture = \"globe.ico\"\n    Center = true\n  end\n"
            "  object Image2: TImage\n    Left = -21\n    Top = 72\n    Width = 5\n    Height = 5\n"
            "    Picture = \"globe.ico\"\n    AutoSize = true\n  end\n"
            "  object Bevel1: TBevel\n    Left = 8\n    Top = 50\n    Width = 100\n    Height = 40\n  end\n"
            "  object PopupMenu1: TPopupMenu\n    object N1: TMenuItem\n      Caption = \"-\"\n    end\n  end\n");
        Fixture form(QStringLiteral("TA"), dialog(QStringLiteral("A"), {}, components));
        auto *label1 = form.findChild<TLabel *>(QStringLiteral("Label1"));
        auto *label2 = form.findChild<TLabel *>(QStringLiteral("Label2"));
        auto *edit = form.findChild<TEdit *>(QStringLiteral("Edit1"));
        // Labels take the size of their text and are see-through.
        const QFontMetrics metrics(label1->font());
        QCOMPARE(label1->size(), QSize(metrics.horizontalAdvance(label1->text()), metrics.height()));
        QVERIFY(!label1->autoFillBackground());
        QCOMPARE(label2->font().pixelSize(), 64);
        QCOMPARE(label2->palette().color(QPalette::WindowText), QColor(Qt::red));
        // Pictures: centred with the difference halved toward zero, or sized to the picture.
        auto *centred = form.findChild<TImage *>(QStringLiteral("Image1"));
        QCOMPARE(centred->pictureOffset(), QPoint(-1, 0));
        QCOMPARE(form.findChild<TImage *>(QStringLiteral("Image2"))->geometry(), QRect(-21, 72, 32, 32));
        // Labels, pictures and bevels stay beneath every other kind, in order.
        QStringList order;
        for (QObject *child : form.children())
            if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
                order << child->objectName();
        QCOMPARE(order, QStringList({"Label1", "Label2", "Image1", "Image2", "Bevel1", "Edit1"}));
        QVERIFY(edit->focusPolicy() & Qt::TabFocus);
        QVERIFY(form.findChild<TMenuItem *>(QStringLiteral("N1"))->isSeparator());
    }

    void hintTooltip()
    {
        const QString hint = QString(QStringLiteral("слово ")).repeated(300).trimmed();
        Fixture *a = nullptr;
        a = new Fixture(QStringLiteral("TA"),
                              dialog(QStringLiteral("A"), {},
                                     QStringLiteral("  object CheckBox1: TCheckBox\n    Left = 10\n    Top = 10\n"
                                                    "    Width = 150\n    Height = 17\n    Caption = \"C\"\n"
                                                    "    Hint = \"%1\"\n    ShowHint = true\n    TabOrder = 0\n  end\n")
                                         .arg(hint)));
        m_app->adopt(a);
        a->showPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(a));
        auto *box = a->findChild<TCheckBox *>(QStringLiteral("CheckBox1"));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseMove(a->windowHandle(), box->mapTo(a, QPoint(20, 8)));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
        const qint64 shownAfter = clock.elapsed();
        QVERIFY2(shownAfter >= 450, qPrintable(QString::number(shownAfter)));
        const int width = QGuiApplication::primaryScreen()->geometry().width();
        const QStringList lines = QToolTip::text().split(QLatin1Char('\n'));
        QVERIFY(lines.size() > 1);
        for (const QString &line : lines)
            QVERIFY(QFontMetrics(QToolTip::font()).horizontalAdvance(line) <= width);
        QCOMPARE(lines.join(QLatin1Char(' ')), hint);
        // The delay itself is the style's: a timing would pass a slightly later one.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 4000);
        const qint64 shownFor = clock.elapsed() - shownAfter;
        QVERIFY2(shownFor >= 2000 && shownFor < 3200, qPrintable(QString::number(shownFor)));
        a->hide();
    }

    void wrapsAtWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("words") << "aaa bbb ccc ddd eee fff" << 40;
        QTest::newRow("one long word") << QString(200, QLatin1Char('x')) << 50;
        QTest::newRow("fits") << "short" << 500;
    }

    void wrapsAtWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        const QFont font = QApplication::font();
        const QString wrapped = wrapToWidth(text, font, width);
        for (const QString &line : wrapped.split(QLatin1Char('\n')))
            QVERIFY2(QFontMetrics(font).horizontalAdvance(line) <= width, qPrintable(line));
        QString joined = wrapped;
        if (text.contains(QLatin1Char(' ')))
            joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
        else
            joined.remove(QLatin1Char('\n'));
        QCOMPARE(joined, text);
    }

private:
    std::unique_ptr<TApplication> m_app;
    Fixture *m_main = nullptr;
    int m_count = 0;
};

QTEST_MAIN(WindowModelTest)
#include "tst_windowmodel.moc"
