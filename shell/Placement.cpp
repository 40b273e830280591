#include "Placement.h"

#include "X11Frames.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>


namespace shell {

namespace {

// What is known of the frames of this run's windows: by kind, as the window
// manager estimated or drew them, and the kinds it gave no estimate for.
struct FrameKnowledge
{
    QHash<int, QMargins> byKind;
    QSet<int> unanswered;
#ifdef SHELL_HAVE_XCB
    // Questions asked ahead, by kind, with the window they were asked about.
    struct Asked
    {
        QPointer<QWidget> window;
        std::unique_ptr<x11::FrameQuestion> question;
    };
    std::map<int, Asked> asked;
#endif
};

FrameKnowledge &knowledge()
{
    static FrameKnowledge known;
    return known;
}

int kindOf(const QWidget *window)
{
    return int(window->windowFlags());
}

#ifdef SHELL_HAVE_XCB
// The question asked ahead about this kind, while the window it was asked
// about still has the native window it was asked about.
std::unique_ptr<x11::FrameQuestion> askedAhead(FrameKnowledge &known, int kind)
{
    const auto it = known.asked.find(kind);
    if (it == known.asked.end())
        return nullptr;
    std::unique_ptr<x11::FrameQuestion> question = std::move(it->second.question);
    const QWidget *window = it->second.window;
    known.asked.erase(it);
    if (!window || xcb_window_t(window->internalWinId()) != question->window())
        return nullptr;
    return question;
}
#endif

} // namespace

void askFrameMarginsAhead([[maybe_unused]] QWidget *window)
{
#ifdef SHELL_HAVE_XCB
    FrameKnowledge &known = knowledge();
    const int kind = kindOf(window);
    xcb_connection_t *c = x11::connection();
    if (!c || known.byKind.contains(kind) || known.unanswered.contains(kind) || known.asked.count(kind)
        || !x11::windowManagerRunning(c))
        return;
    if (std::unique_ptr<x11::FrameQuestion> question = x11::FrameQuestion::ask(c, xcb_window_t(window->winId())))
        known.asked[kind] = {window, std::move(question)};
#endif
}

std::optional<QMargins> predictFrameMargins(QWidget *window)
{
    FrameKnowledge &known = knowledge();
    const int kind = kindOf(window);
    if (const auto it = known.byKind.constFind(kind); it != known.byKind.constEnd())
        return *it;
#ifdef Q_OS_WASM
    // In a web page the toolkit draws the frames itself and knows them
    // before the window is shown.
    if (const QWindow *handle = window->windowHandle())
        return handle->frameMargins();
#endif
#ifdef Q_OS_WIN
    // The system works a frame out from the window's style, and so does
    // this. The toolkit's own estimate takes off an invisible sizing border
    // at the sides and bottom, which a dialog frame under Wine has not: its
    // margins come out a pixel below nothing. Wine keeps the client area
    // where Windows would have it and lets the window manager draw the
    // frame around it; openbox's dialog frame is thinner than Windows' all
    // round, by as much at the top as at the bottom, so the outer
    // rectangle is centred there as well.
    // FIXME: Windows 10 and later draw part of a frame invisible; where its
    // visible edge lies on a dialog frame has not been measured on Windows
    // itself, so there the window may stand a few pixels off the middle.
    if (const auto hwnd = reinterpret_cast<HWND>(window->winId())) {
        RECT frame{};
        if (AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                                     DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), GetDpiForWindow(hwnd)))
            return QMargins(int(-frame.left), int(-frame.top), int(frame.right), int(frame.bottom));
    }
#endif
#ifdef SHELL_HAVE_XCB
    if (xcb_connection_t *c = x11::connection()) {
        std::unique_ptr<x11::FrameQuestion> question = askedAhead(known, kind);
        if (known.unanswered.contains(kind))
            return std::nullopt;
        if (!x11::windowManagerRunning(c))
            return QMargins();
        if (!question)
            question = x11::FrameQuestion::ask(c, xcb_window_t(window->winId()));
        if (const std::optional<QMargins> margins = question ? question->answer() : std::nullopt) {
            known.byKind.insert(kind, *margins);
            return margins;
        }
        known.unanswered.insert(kind);
        return std::nullopt;
    }
#endif
    return QMargins();
}

void learnFrameMargins(QWidget *window, const QMargins &frame)
{
    knowledge().byKind.insert(kindOf(window), frame);
}

std::optional<QMargins> reportedFrameMargins([[maybe_unused]] QWidget *window)
{
#ifdef SHELL_HAVE_XCB
    if (xcb_connection_t *c = x11::connection())
        return x11::frameExtents(c, xcb_window_t(window->winId()));
#endif
    return std::nullopt;
}

qreal framePixelsPerUnit([[maybe_unused]] QWidget *window)
{
#ifdef SHELL_HAVE_XCB
    if (x11::connection())
        return window->devicePixelRatioF();
#endif
#ifdef Q_OS_WIN
    // The frame is worked out in the screen's pixels.
    return window->devicePixelRatioF();
#endif
    return 1.0;
}

FrameNews frameNews([[maybe_unused]] QWidget *window, [[maybe_unused]] const QByteArray &eventType,
                    [[maybe_unused]] void *message)
{
#ifdef SHELL_HAVE_XCB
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
        const xcb_atom_t extents = x11::frameExtentsAtom(x11::connection());
        return change->window == id && change->atom == extents ? FrameNews::Extents : FrameNews::None;
    }
    default:
        return FrameNews::None;
    }
#else
    return FrameNews::None;
#endif
}

QPoint centredClientPosition(const QRect &screen, const QSize &client, const QMargins &frame, qreal pixelsPerUnit)
{
    // Worked out in the frame's pixels, and only the result turned into
    // the window's units, so that at a scale the frame's odd pixels add up
    // to no more than the rounding of the one position.
    const qreal ratio = pixelsPerUnit;
    const qreal outerWidth = client.width() * ratio + frame.left() + frame.right();
    const qreal outerHeight = client.height() * ratio + frame.top() + frame.bottom();
    const qreal left = std::max(0.0, std::floor((screen.width() * ratio - outerWidth) / 2));
    const qreal top = std::max(0.0, std::floor((screen.height() * ratio - outerHeight) / 2));
    return {screen.x() + int(std::lround((left + frame.left()) / ratio)),
            screen.y() + int(std::lround((top + frame.top()) / ratio))};
}

QPoint gravityCentredClientPosition(const QRect &screen, const QSize &client)
{
    // Across, a frame's sides are alike, so the window manager moves the
    // client area by a whole side and the program's own rounding holds. Down,
    // the title bar makes the frame's top thicker than its bottom, and KWin,
    // which gives no estimate of its frames, rounds half the difference
    // towards the top. An odd pixel left over is therefore put above the
    // client area: the outer rectangle then stands exactly in the middle
    // whenever its height lets it, and never more than a pixel off.
    const int left = std::max(0, (screen.width() - client.width()) / 2);
    const int top = std::max(0, (screen.height() - client.height() + 1) / 2);
    return {screen.x() + left, screen.y() + top};
}

void showWithCentreGravity(QWidget *window)
{
#ifdef SHELL_HAVE_XCB
    if (xcb_connection_t *c = x11::connection()) {
        // Qt writes the size hints, with gravity of its own, right before
        // it maps the window, and the window manager reads them when it
        // takes the map, at a time of its own: holding the server does not
        // keep every window manager from reading in between (KWin in a
        // Wayland session does not wait for it). So the window is mapped
        // here first, on the hints Qt wrote when it was placed with centre
        // gravity put in and with the window it is transient for, which
        // Qt also writes only then, and Qt shows it once the window manager
        // has taken it; Qt's own map then finds it mapped.
        const auto id = xcb_window_t(window->winId());
        // The toolkit passes the place on to its window when the widget is
        // shown, and would move the window the manager has just placed.
        window->windowHandle()->setGeometry(window->geometry());
        if (const QWindow *parent = window->windowHandle()->transientParent()) {
            const auto parentId = xcb_window_t(parent->winId());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                &parentId);
        }
        x11::setGravity(c, id, x11::CentreGravity);
        xcb_map_window(c, id);
        xcb_flush(c);
        x11::waitUntilManaged(c, id);
        window->show();
        return;
    }
#endif
    window->show();
}

void endCentreGravity([[maybe_unused]] QWidget *window)
{
#ifdef SHELL_HAVE_XCB
    if (xcb_connection_t *c = x11::connection()) {
        x11::setGravity(c, xcb_window_t(window->winId()), x11::StaticGravity);
        xcb_flush(c);
    }
#endif
}

} // namespace shell
