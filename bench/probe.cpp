// The benchmark's probe, built into the benchmark's programs only (see
// bench/CMakeLists.txt); linking it in is all it takes, as it installs
// itself while the application object is made. With BENCH_PROBE set in the
// environment it watches the application's events and prints timestamped
// lines on standard output:
//   BENCH_PROBE=paint  ends the process once the first window has been painted;
//   BENCH_PROBE=walk   then opens every other window modally in turn, closes
//                      each once painted, and ends the process;
//   BENCH_PROBE=log    only reports presses, paints and hides;
//   BENCH_PROBE=respond clicks through the benchmark's three responses itself
//                      (the pointer moved onto each button first) and, run
//                      under callgrind with --collect-atstart=no, counts each
//                      one from the release that clicks until, its window
//                      painted or the others gone, nothing has been drawn for
//                      a tenth of a second, dumping the count under the
//                      response's name.
// Without BENCH_PROBE it does nothing.

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#ifdef BENCH_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#ifdef ZAKHOD_PROBE
#include "shell/app/Application.h"
#include "shell/base/ErrorReport.h"
#include "shell/window/Form.h"
#endif

namespace {

// The clicks of the responses, in the order a user makes them: each on a
// button of a window, done when a window has been painted (or, with none
// named, when the main window is alone). Those with a name are counted.
struct Click
{
    const char *form;
    const char *button;
    const char *until;
    const char *counted;
};
constexpr Click responses[] = {
    {"Form2", "Button3", "Form3", "fatal"},
    {"Form3", "Button1", "Form9", nullptr},
    {"Form9", "Button1", "Form10", nullptr},
    {"Form10", "Button1", "Form11", "continue"},
    {"Form11", "Button1", nullptr, "cancel"},
};

enum class Mode { Paint, Walk, Log, Respond };

// Nanoseconds on the monotonic clock, which setting the time of day does not disturb.
long long now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

[[noreturn]] void finish(int status)
{
    // Tearing the windows down is not what is measured, and it differs
    // between the program and the baseline.
    std::fflush(stdout);
    std::_Exit(status);
}

// Returns once the display server has handled every request sent so far, so
// that a window drawn or hidden a moment ago is so on the server too.
void syncDisplay()
{
#ifdef BENCH_HAVE_XCB
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t *c = x11->connection())
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
#endif
}

// A window of the program, not a menu or tooltip.
QWidget *ordinaryWindow(QObject *object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!widget->isWindow())
        return nullptr;
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
        return nullptr;
    return widget;
}

QByteArray nameOf(const QObject *object)
{
    const QString name = object->objectName();
    return name.isEmpty() ? QByteArrayLiteral("-") : name.toUtf8();
}

class Probe : public QObject
{
public:
    Probe(Mode mode, QObject *parent) : QObject(parent), m_mode(mode)
    {
        m_settled.setSingleShot(true);
        m_settled.setInterval(100);
        connect(&m_settled, &QTimer::timeout, this, [this] { settled(); });
        if (m_mode != Mode::Log) {
            // A window that never paints must not hang the benchmark.
            QTimer::singleShot(60000, this, [] {
                say("timeout %lld\n", now());
                finish(3);
            });
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // The platform window sees an input event before any widget does.
            if (object->isWindowType())
                say("%s %lld %s\n", event->type() == QEvent::MouseButtonPress ? "press" : "release", now(),
                    nameOf(object).constData());
            break;
        case QEvent::Show:
            if (QWidget *window = ordinaryWindow(object))
                m_unpainted.insert(window);
            break;
        case QEvent::UpdateRequest:
            if (m_settled.isActive())
                m_settled.start();
            break;
        case QEvent::Paint:
            if (m_settled.isActive())
                m_settled.start();
            if (QWidget *window = ordinaryWindow(object); window && m_unpainted.remove(window)) {
                // The backing store is flushed once every widget of the
                // window has painted, after this event; a queued call runs
                // after that.
                QMetaObject::invokeMethod(
                    this, [this, w = QPointer<QWidget>(window)] { painted(w); }, Qt::QueuedConnection);
            }
            break;
        case QEvent::Hide:
            if (QWidget *window = ordinaryWindow(object))
                hidden(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void painted(QWidget *window)
    {
        if (!window)
            return;
        if (window->windowHandle() && !window->windowHandle()->isExposed()) {
            // Drawn before the window is on screen: wait for the paint that
            // follows its exposure.
            m_unpainted.insert(window);
            return;
        }
        syncDisplay();
        say("painted %lld %s %llu\n", now(), nameOf(window).constData(), (unsigned long long)window->winId());
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!button->isVisible())
                continue;
            const QPoint centre = button->mapTo(window, button->rect().center());
            say("button %s %s %d %d\n", nameOf(window).constData(), nameOf(button).constData(), centre.x(),
                centre.y());
        }
        ++m_painted;
        if (m_mode == Mode::Paint)
            finish(0);
        if (m_mode == Mode::Respond) {
            if (m_painted == 1)
                QTimer::singleShot(0, this, [this] { aim(); });
            else if (m_clicked && responses[m_step].until && nameOf(window) == responses[m_step].until)
                reached();
        }
        if (m_mode == Mode::Walk) {
            if (m_painted == 1)
                QTimer::singleShot(0, this, [this] { walk(); });
            else if (window == m_walking)
                closeWalked();
        }
    }

    void hidden(QWidget *window)
    {
        say("hidden %lld %s\n", now(), nameOf(window).constData());
        int others = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != window && ordinaryWindow(w) && w->isVisible())
                ++others;
        if (others == 1) {
            // Only the main window is left: once the server has unmapped the
            // others, they are gone from the screen.
            syncDisplay();
            say("alone %lld\n", now());
            if (m_mode == Mode::Respond && m_clicked && !responses[m_step].until)
                reached();
        }
    }

    void reached()
    {
        m_reached = true;
        m_settled.start();
    }

    QWidget *windowNamed(const char *name) const
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (nameOf(window) == name && window->isVisible())
                return window;
        return nullptr;
    }

    QWidget *buttonOf(const Click &click) const
    {
        QWidget *window = windowNamed(click.form);
        return window ? window->findChild<QAbstractButton *>(QString::fromLatin1(click.button)) : nullptr;
    }

    // Moves the pointer onto the next button, as a user does before
    // clicking; the click follows once the program has nothing left to do.
    void aim()
    {
        QWidget *button = buttonOf(responses[m_step]);
        if (!button) {
            say("missing %s.%s\n", responses[m_step].form, responses[m_step].button);
            finish(4);
        }
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        m_aimed = true;
        m_settled.start();
    }

    // The program has drawn all it had to: no window has been drawn or asked
    // to be for a while. (Its drawing waits for the platform's next update,
    // a few milliseconds, so the event loop's being idle is not enough.)
    void settled()
    {
        if (m_aimed) {
            m_aimed = false;
            QMetaObject::invokeMethod(this, [this] { click(); }, Qt::QueuedConnection);
            return;
        }
        if (!m_clicked || !m_reached)
            return;
        const Click &done = responses[m_step];
        if (done.counted) {
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_DUMP_STATS_AT(done.counted);
            say("responded %s\n", done.counted);
        }
        m_clicked = m_reached = false;
        if (++m_step == std::size(responses))
            finish(0);
        QMetaObject::invokeMethod(this, [this] { aim(); }, Qt::QueuedConnection);
    }

    // Presses and releases the mouse's left button on the button under the
    // pointer, through the button's window as the platform delivers it.
    void click()
    {
        QWidget *button = buttonOf(responses[m_step]);
        if (!button) {
            say("missing %s.%s\n", responses[m_step].form, responses[m_step].button);
            finish(4);
        }
        QWindow *window = button->window()->windowHandle();
        const QPointF local = button->mapTo(button->window(), QPointF(button->rect().center()));
        const QPointF global = button->mapToGlobal(QPointF(button->rect().center()));
        m_clicked = true;
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, local, global,
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        // Counted from the release, which clicks: the handler and all it
        // causes. Posted events come in the order they were posted.
        if (responses[m_step].counted) {
            QMetaObject::invokeMethod(
                this,
                [] {
                    CALLGRIND_ZERO_STATS;
                    CALLGRIND_TOGGLE_COLLECT;
                },
                Qt::QueuedConnection);
        }
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, local, global,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    // Opens every window but the main one modally, in creation order.
    void walk()
    {
#ifdef ZAKHOD_PROBE
        shell::Application->buildPendingForms();  // if the program has not built them yet
        const QList<shell::TForm *> forms = shell::TApplication::forms();
        for (shell::TForm *form : forms) {
            if (form == shell::TApplication::mainForm() || form->isVisible())
                continue;
            m_walking = form;
            shell::invoke([form] { form->ShowModal(); });
            ++m_walked;
        }
#endif
        say("walked %d\n", m_walked);
        finish(0);
    }

    void closeWalked()
    {
#ifdef ZAKHOD_PROBE
        if (auto *form = qobject_cast<shell::TForm *>(m_walking.data()))
            form->Close();
#endif
        m_walking = nullptr;
    }

    Mode m_mode;
    QSet<QWidget *> m_unpainted;
    QPointer<QWidget> m_walking;
    int m_painted = 0;
    int m_walked = 0;
    // Where the responses are: the click under way, whether the pointer
    // waits on its button, whether the click was made and its end reached.
    size_t m_step = 0;
    QTimer m_settled;
    bool m_aimed = false;
    bool m_clicked = false;
    bool m_reached = false;
};

void installProbe()
{
    const QByteArray mode = qgetenv("BENCH_PROBE");
    if (mode.isEmpty())
        return;
    Mode m;
    if (mode == "paint")
        m = Mode::Paint;
    else if (mode == "walk")
        m = Mode::Walk;
    else if (mode == "log")
        m = Mode::Log;
    else if (mode == "respond")
        m = Mode::Respond;
    else {
        std::fprintf(stderr, "BENCH_PROBE: unknown mode %s (paint, walk, log or respond)\n", mode.constData());
        std::exit(2);
    }
    qApp->installEventFilter(new Probe(m, qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
