#pragma once

#include "shell/app/Application.h"
#include "shell/window/Form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <functional>
#include <utility>

// How long a step waits for its condition before the test fails. Every
// condition of these tests comes within a fraction of a second; the rest is
// room for a loaded machine and the sanitizer build.
inline constexpr int StepPatienceMs = 10000;

// What a step waits for, with the words a failure names it by.
struct Condition
{
    template<class Test>
    Condition(Test test, QString what = QStringLiteral("its condition")) : holds(std::move(test)), what(std::move(what))
    {
    }
    std::function<bool()> holds;
    QString what;
};

// One user action of a test, run once its condition holds. It remembers
// where the test wrote it, so that a failure names that line.
struct Step
{
    template<class Action>
    Step(Action action, const char *file = __builtin_FILE(), int line = __builtin_LINE())
        : ready([] { return true; }, QStringLiteral("nothing")), run(std::move(action)), file(file), line(line)
    {
    }
    template<class Action>
    Step(Condition condition, Action action, const char *file = __builtin_FILE(), int line = __builtin_LINE())
        : ready(std::move(condition)), run(std::move(action)), file(file), line(line)
    {
    }
    Condition ready;
    std::function<void()> run;
    const char *file;
    int line;
};

// Once a check has failed, ends whatever the test left open, innermost
// first: menus, message boxes and the modal loops of the windows. The test
// function then returns with its failure instead of waiting in a loop that
// the failed step would have ended. Should a window not close (the fault
// under test may lie in its close), the end request ends every loop. It
// stops with the failed test: the next test's windows are its own.
inline QByteArray currentTestName()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
}

inline void closeWhatTheFailedTestLeftOpen(const QByteArray &test = currentTestName(), int round = 0)
{
    if (currentTestName() != test)
        return;
    bool open = false;
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        open = true;
    } else if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        dialog->reject();
        open = true;
    }
    for (shell::TForm *form : shell::TApplication::forms()) {
        if (form->isModal()) {
            form->Close();
            open = true;
        }
    }
    if (!open)
        return;
    if (round == 200)
        shell::TApplication::Terminate();
    QTimer::singleShot(5, qApp, [test, round] { closeWhatTheFailedTestLeftOpen(test, round + 1); });
}

namespace steps {

// Steps written and not yet run, over every Steps object.
inline int &waiting()
{
    static int count = 0;
    return count;
}

// The modal windows and message boxes open now, by name.
inline QStringList openModalWindows()
{
    QStringList names;
    for (shell::TForm *form : shell::TApplication::forms())
        if (form->isModal())
            names << form->objectName();
    if (QWidget *box = QApplication::activeModalWidget())
        names << QString::fromLatin1(box->metaObject()->className());
    return names;
}

// A modal window that stays open while no step is left to act in it would
// hold the test in its loop until the watchdog ends the whole executable
// (the program opened a window the test did not expect). It fails the test
// instead, and closes what is open.
inline void watchForStrandedWindows()
{
    static QTimer *timer = nullptr;
    if (timer)
        return;
    timer = new QTimer(qApp);
    static QElapsedTimer stranded;
    QObject::connect(timer, &QTimer::timeout, [] {
        const QStringList open = openModalWindows();
        if (waiting() > 0 || open.isEmpty() || QTest::currentTestFailed()) {
            stranded.invalidate();
            return;
        }
        if (!stranded.isValid())
            stranded.start();
        if (stranded.elapsed() < StepPatienceMs)
            return;
        stranded.invalidate();
        QTest::qFail(qPrintable(QStringLiteral("%1 stayed open %2 s with no step left to close it")
                                    .arg(open.join(QStringLiteral(", ")))
                                    .arg(StepPatienceMs / 1000)),
                     __FILE__, __LINE__);
        closeWhatTheFailedTestLeftOpen();
    });
    timer->start(50);
}

} // namespace steps

// From the start of every test executable that uses steps: a test that
// opens a window it cannot close fails as well as one that has steps.
static void watchForStrandedWindowsFromTheStart()
{
    steps::watchForStrandedWindows();
}
Q_COREAPP_STARTUP_FUNCTION(watchForStrandedWindowsFromTheStart)

// Runs user actions one after another from the event loop, so that an action
// can act inside the modal loop a previous action opened: the actions keep
// being offered from whatever loop is running. An action waits until its
// condition holds (a window active, say), for StepPatienceMs at the most.
//
// A failed check inside an action only returns from the action; the steps
// then stop and what is open is closed (closeWhatTheFailedTestLeftOpen), so
// the test fails at once with its own message. A step still waiting when
// the test function returns fails it: the window it was written for never
// came.
class Steps
{
public:
    Steps(std::initializer_list<Step> steps) : m_steps(steps)
    {
        steps::waiting() += int(m_steps.size());
        steps::watchForStrandedWindows();
        schedule();
    }
    Steps(const Steps &) = delete;
    Steps &operator=(const Steps &) = delete;
    ~Steps()
    {
        steps::waiting() -= int(m_steps.size());
        if (!m_steps.empty() && !QTest::currentTestFailed()) {
            const Step &next = m_steps.front();
            QTest::qFail(qPrintable(QStringLiteral("this step never ran: the test was done before %1")
                                        .arg(next.ready.what)),
                         next.file, next.line);
        }
    }

private:
    // A fresh single-shot timer each time: a timer whose slot is still
    // running (inside a modal loop it opened) would not fire again.
    void schedule()
    {
        if (!m_steps.empty())
            QTimer::singleShot(1, &m_context, [this] { offer(); });
    }

    void abandon()
    {
        steps::waiting() -= int(m_steps.size());
        m_steps.clear();
        closeWhatTheFailedTestLeftOpen();
    }

    void offer()
    {
        if (QTest::currentTestFailed()) {
            abandon();
            return;
        }
        Step &next = m_steps.front();
        if (!next.ready.holds()) {
            if (!m_waiting.isValid())
                m_waiting.start();
            if (m_waiting.elapsed() > StepPatienceMs) {
                QTest::qFail(qPrintable(QStringLiteral("waited %1 s for %2")
                                            .arg(StepPatienceMs / 1000)
                                            .arg(next.ready.what)),
                             next.file, next.line);
                abandon();
                return;
            }
            schedule();
            return;
        }
        m_waiting.invalidate();
        const std::function<void()> action = std::move(next.run);
        m_steps.pop_front();
        --steps::waiting();
        schedule();
        action();
        if (QTest::currentTestFailed())
            abandon();
    }

    std::deque<Step> m_steps;
    QElapsedTimer m_waiting;  // since the first step began to wait
    QObject m_context;  // pending offers go with it
};

// On Wayland the compositor, not the program, places the windows and
// decides which one is active; weston's headless back-end has no seat, so it
// never activates any. There the tests take a window that the compositor has
// exposed as the one the user would type into, and skip checks of placement.
inline bool onWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

// Once `window` is the active window, as it is after the platform has
// delivered its activation; key presses go to it from then on.
inline Condition active(QWidget *window)
{
    const QString what = window->objectName() + QStringLiteral(" to become the active window");
    if (onWayland())
        return {[window] { return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed(); },
                what};
    return {[window] { return QApplication::activeWindow() == window; }, what};
}

// The component that typed keys go to while `window` is the active one.
inline QWidget *keyFocus(QWidget *window)
{
    return onWayland() ? window->focusWidget() : QApplication::focusWidget();
}

// Once `window` is on screen.
inline Condition shown(QWidget *window)
{
    return {[window] { return window->isVisible(); }, window->objectName() + QStringLiteral(" to be shown")};
}

inline bool activated(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 3000);
}

// True if `condition` holds the whole of `ms` milliseconds, checked as the
// events come; false at the first moment it does not. For checks that
// something does not happen, which a single look right away would pass.
template<class Test>
bool holdsFor(int ms, Test condition)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (!condition())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < ms);
    return condition();
}
