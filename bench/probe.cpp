// The benchmark's probe, built into the benchmark's programs only (see
// bench/CMakeLists.txt); linking it in is all it takes, as it installs
// itself while the application object is made. With BENCH_PROBE set in the
// environment it watches the application's events and prints timestamped
// lines on standard output:
//   BENCH_PROBE=paint  ends the process once the first window has been painted;
//   BENCH_PROBE=walk   then opens every other window modally in turn, closes
//                      each once painted, and ends the process;
//   BENCH_PROBE=log    only reports presses, paints and hides.
// Without BENCH_PROBE it does nothing.

#include <QAbstractButton>
#include <QApplication>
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

#ifdef BENCH_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#ifdef ZAKHOD_PROBE
#include "shell/Application.h"
#include "shell/ErrorReport.h"
#include "shell/Form.h"
#endif

namespace {

enum class Mode { Paint, Walk, Log };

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
        case QEvent::Paint:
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
        }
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
    else {
        std::fprintf(stderr, "BENCH_PROBE: unknown mode %s (paint, walk or log)\n", mode.constData());
        std::exit(2);
    }
    qApp->installEventFilter(new Probe(m, qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
