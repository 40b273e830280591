#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <functional>

// One user action of a test, run once `ready` holds.
struct Step
{
    template<class Action>
    Step(Action action) : ready([] { return true; }), run(std::move(action))
    {
    }
    template<class Condition, class Action>
    Step(Condition condition, Action action) : ready(std::move(condition)), run(std::move(action))
    {
    }
    std::function<bool()> ready;
    std::function<void()> run;
};

// Runs user actions one after another from the event loop, so that an action
// can act inside the modal loop a previous action opened: the actions keep
// being offered from whatever loop is running. An action waits until its
// condition holds (a window active, say). Actions not yet run when the test
// is done are dropped.
class Steps
{
public:
    Steps(std::initializer_list<Step> steps) : m_steps(steps) { schedule(); }
    Steps(const Steps &) = delete;
    Steps &operator=(const Steps &) = delete;

private:
    // A fresh single-shot timer each time: a timer whose slot is still
    // running (inside a modal loop it opened) would not fire again.
    void schedule()
    {
        if (!m_steps.empty())
            QTimer::singleShot(1, &m_context, [this] { offer(); });
    }

    void offer()
    {
        if (!m_steps.front().ready()) {
            schedule();
            return;
        }
        const std::function<void()> action = std::move(m_steps.front().run);
        m_steps.pop_front();
        schedule();
        action();
    }

    std::deque<Step> m_steps;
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

// True once `window` is the active window, as it is after the platform has
// delivered its activation; key presses go to it from then on.
inline std::function<bool()> active(QWidget *window)
{
    if (onWayland())
        return [window] { return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed(); };
    return [window] { return QApplication::activeWindow() == window; };
}

// The component that typed keys go to while `window` is the active one.
inline QWidget *keyFocus(QWidget *window)
{
    return onWayland() ? window->focusWidget() : QApplication::focusWidget();
}

// True once `window` is on screen.
inline std::function<bool()> shown(QWidget *window)
{
    return [window] { return window->isVisible(); };
}

inline bool activated(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 3000);
}
