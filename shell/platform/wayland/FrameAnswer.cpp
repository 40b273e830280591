#include "shell/platform/wayland/FrameAnswer.h"

#include <QWindow>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QThread>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <dlfcn.h>

struct wl_display;

namespace shell {

namespace {

// Qt 6.4's Wayland client asks for a frame callback with every buffer it
// attaches. When the compositor answers, the client's frame thread destroys
// the callback, without the lock that hiding the window takes when it
// destroys the same callback on the main thread; if the two meet,
// libwayland aborts on the second destroy ("wl_proxy_unref: Assertion
// `proxy->refcount > 0' failed"). Qt took the lock there after 6.4.2.
//
// An update the window asks for is delivered to it (QEvent::UpdateRequest)
// only when no callback is outstanding: at once if none is, or else from
// the handling of the answer, which the frame thread queues on the platform
// window after it has destroyed the callback. So the window asks, and only
// the platform window's queued calls are delivered until the update has
// come; the update itself is not answered with a repaint, which would attach
// a buffer and ask for a frame again. It asks twice, as the handling of an
// older answer, queued before the frame now outstanding was drawn, would
// also deliver the first update. A window already on its way out (no longer
// visible to the toolkit) is not exposed, and the handling of the answer
// delivers no update to it; the platform window is asked again until it
// delivers the update itself, which it does only once no callback is
// outstanding, having looked under the lock the frame thread takes.

constexpr int PatienceMs = 100;  // as long as Qt waits for a frame answer itself

// The Wayland client library is the one the toolkit's Wayland platform has
// loaded; it is looked up there rather than linked, so that it is not
// loaded, at a cost of 0.4 M instructions, at every start on X11 too.
using DisplayFlush = int (*)(wl_display *);
using DisplayRoundtrip = int (*)(wl_display *);
void *waylandFunction(const char *name)
{
    static void *const library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library ? dlsym(library, name) : nullptr;
}
DisplayFlush displayFlush()
{
    static const auto flush = reinterpret_cast<DisplayFlush>(waylandFunction("wl_display_flush"));
    return flush;
}

wl_display *waylandDisplay()
{
    return static_cast<wl_display *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
}

class UpdateSwallower : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }
};

bool updateDelivered(QWindow *window, wl_display *display, DisplayFlush flush, const QDeadlineTimer &deadline)
{
    QPlatformWindow *platform = window->handle();
    QObject *queue = dynamic_cast<QObject *>(platform);
    window->requestUpdate();
    while (platform->hasPendingUpdateRequest()) {
        if (deadline.hasExpired())
            return false;
        // The frame may still lie in the connection's buffer, unseen by the compositor.
        flush(display);
        QCoreApplication::sendPostedEvents(queue, QEvent::MetaCall);
        if (platform->hasPendingUpdateRequest()) {
            platform->requestUpdate();
            QThread::usleep(500);
        }
    }
    return true;
}

// Every window is hidden on the platform, and so destroyed there, only from
// QWindow's own change of visibility, which tells visibleChanged(false) just
// before it hides the platform window: a widget hidden, closed or deleted,
// and a window destroyed while shown, all come through it. So the wait sits
// there, once for every window, rather than in each of the ways the toolkit
// hides its own (a key or a click in a list or a menu, a click beside it,
// the compositor's dismissal, a hint's timers, a message box's buttons),
// which the program cannot reach. The event filter on the application sees
// each window's platform surface made and listens to that window from then
// on.
class HideHolder : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            if (auto *window = qobject_cast<QWindow *>(watched))
                connect(window, &QWindow::visibleChanged, this, &HideHolder::visibilityChanging, Qt::UniqueConnection);
        return false;
    }

private:
    void visibilityChanging(bool visible)
    {
        auto *window = qobject_cast<QWindow *>(sender());
        if (visible || !window)
            return;
        // The toolkit takes a window's pop-ups (its lists, menus and hints)
        // off the compositor with it, without their own hide, which would
        // not wait; they are hidden first, each waiting for its own answer.
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *popup : windows)
            if ((popup->type() == Qt::Popup || popup->type() == Qt::ToolTip) && popup->transientParent() == window
                && popup->isVisible())
                popup->hide();
        awaitFrameAnswer(window);
    }
};

} // namespace

void awaitFrameAnswer(QWindow *window)
{
    if (!window || !window->handle())
        return;
    wl_display *display = waylandDisplay();
    const DisplayFlush flush = displayFlush();
    if (!display || !flush)
        return;
    UpdateSwallower swallower;
    window->installEventFilter(&swallower);
    const QDeadlineTimer deadline(PatienceMs);
    if (updateDelivered(window, display, flush, deadline))
        updateDelivered(window, display, flush, deadline);
}

void holdHidesForFrameAnswers()
{
    // One holder for the application object, which deletes it.
    static QPointer<HideHolder> holder;
    if (holder || !waylandDisplay())
        return;
    holder = new HideHolder;
    holder->setParent(qApp);
    qApp->installEventFilter(holder);
}

void awaitCompositorReading()
{
    // A round trip: the compositor answers once it has read everything
    // before it; on a connection that is gone it returns at once.
    static const auto roundtrip = reinterpret_cast<DisplayRoundtrip>(waylandFunction("wl_display_roundtrip"));
    if (wl_display *display = waylandDisplay(); display && roundtrip)
        roundtrip(display);
}

} // namespace shell
