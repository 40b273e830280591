#include "shell/platform/x11/X11Platform.h"

#include <QApplication>
#include <QByteArray>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#ifdef ZAKHOD_HAVE_QPA_HEADERS
#include <qpa/qplatformnativeinterface.h>
#endif

#include <cstdlib>

namespace shell {

namespace {

int kindOf(const QWidget *window)
{
    return int(window->windowFlags());
}

} // namespace

std::unique_ptr<x11::FrameQuestion> X11Platform::askedAhead(int kind)
{
    const auto it = m_asked.find(kind);
    if (it == m_asked.end())
        return nullptr;
    std::unique_ptr<x11::FrameQuestion> question = std::move(it->second.question);
    const QWidget *window = it->second.window;
    m_asked.erase(it);
    if (!window || xcb_window_t(window->internalWinId()) != question->window())
        return nullptr;
    return question;
}

void X11Platform::askFrameEstimateAhead(QWidget *window)
{
    const int kind = kindOf(window);
    if (m_estimates.contains(kind) || m_unanswered.contains(kind) || m_asked.count(kind)
        || !x11::windowManagerRunning(m_c))
        return;
    if (std::unique_ptr<x11::FrameQuestion> question = x11::FrameQuestion::ask(m_c, xcb_window_t(window->winId())))
        m_asked[kind] = {window, std::move(question)};
}

std::optional<QMargins> X11Platform::frameEstimate(QWidget *window)
{
    const int kind = kindOf(window);
    if (const auto it = m_estimates.constFind(kind); it != m_estimates.constEnd())
        return *it;
    std::unique_ptr<x11::FrameQuestion> question = askedAhead(kind);
    if (m_unanswered.contains(kind))
        return std::nullopt;
    if (!x11::windowManagerRunning(m_c))
        return QMargins();
    if (!question)
        question = x11::FrameQuestion::ask(m_c, xcb_window_t(window->winId()));
    if (const std::optional<QMargins> margins = question ? question->answer() : std::nullopt) {
        m_estimates.insert(kind, *margins);
        return margins;
    }
    m_unanswered.insert(kind);
    return std::nullopt;
}

std::optional<QMargins> X11Platform::reportedFrame(QWidget *window)
{
    return x11::frameExtents(m_c, xcb_window_t(window->winId()));
}

Platform::FrameNews X11Platform::frameNews(QWidget *window, const QByteArray &eventType, void *message)
{
    if (eventType != "xcb_generic_event_t")
        return FrameNews::None;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const auto id = xcb_window_t(window->internalWinId());
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t *>(event)->window == id ? FrameNews::Mapped
                                                                                      : FrameNews::None;
    case XCB_PROPERTY_NOTIFY: {
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        return change->window == id && change->atom == x11::frameExtentsAtom(m_c) ? FrameNews::Extents
                                                                                   : FrameNews::None;
    }
    default:
        return FrameNews::None;
    }
}

// The X server reports frames in its own pixels, and at a scale above 1
// (an Xft.dpi above 96, as a HiDPI session sets it) the program's places
// are in units of several of them.
qreal X11Platform::framePixelsPerUnit(QWidget *window)
{
    return window->devicePixelRatioF();
}

void X11Platform::showWithCentreGravity(QWidget *window)
{
    // Qt writes the size hints, with gravity of its own, right before it
    // maps the window, and the window manager reads them when it takes the
    // map, at a time of its own: holding the server does not keep every
    // window manager from reading in between (KWin in a Wayland session
    // does not wait for it). So the window is mapped here first, on the
    // hints Qt wrote when it was placed with centre gravity put in and with
    // the window it is transient for, which Qt also writes only then, and
    // Qt shows it once the window manager has taken it; Qt's own map then
    // finds it mapped.
    const auto id = xcb_window_t(window->winId());
    // The toolkit passes the place on to its window when the widget is
    // shown, and would move the window the manager has just placed.
    window->windowHandle()->setGeometry(window->geometry());
    if (const QWindow *parent = window->windowHandle()->transientParent())
        x11::setTransientFor(m_c, id, xcb_window_t(parent->winId()));
    x11::setGravity(m_c, id, x11::CentreGravity);
    x11::map(m_c, id);
    x11::waitUntilManaged(m_c, id);
    window->show();
}

void X11Platform::endCentreGravity(QWidget *window)
{
    x11::setGravity(m_c, xcb_window_t(window->winId()), x11::StaticGravity);
    xcb_flush(m_c);
}

void X11Platform::beforeActivation([[maybe_unused]] QWidget *window)
{
#ifdef ZAKHOD_HAVE_QPA_HEADERS
    // The toolkit asks for activation with the time of the last X event the
    // program received. A click on a frame goes to the window manager
    // alone, and in a Wayland session every click goes through the
    // compositor, so that time can be older than the click that activated
    // the window beneath a modal window; GNOME's compositor then turns the
    // request down, and the keyboard stays with the disabled window. The
    // toolkit is given the server's present time first.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = window->screen();
    if (!native || !screen)
        return;
    // The toolkit hands its functions out under one type and leaves their
    // own to the caller; the cast goes by way of the type that stands for
    // any function.
    using SetTime = void (*)(QScreen *, xcb_timestamp_t);
    const auto setAppTime = reinterpret_cast<SetTime>(
        reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
    const auto now = xcb_timestamp_t(quintptr(native->nativeResourceForScreen("gettimestamp", screen)));
    if (setAppTime && now != XCB_CURRENT_TIME)
        setAppTime(screen, now);
#endif
}

// The server is asked: the toolkit counts a window it has asked to
// activate as active before the window manager has answered.
QWidget *X11Platform::windowWithKeyboard()
{
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
    const WId focused = reply ? WId(reply->focus) : 0;
    std::free(reply);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->internalWinId() == focused && window->isVisible())
            return window;
    return nullptr;
}

} // namespace shell
