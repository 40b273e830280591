#include "Placement.h"

#include <QGuiApplication>
#include <QHash>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

// The build defines ZAKHOD_HAVE_XCB only when it links libxcb: finding the
// header alone would leave the calls below unresolved.
#if defined(ZAKHOD_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#define SHELL_HAVE_XCB 1
#endif

namespace shell {

namespace {

#ifdef SHELL_HAVE_XCB
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

bool windowManagerAnswers(xcb_connection_t *c, xcb_window_t root, xcb_atom_t request)
{
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, request) != atoms + count;
    }
    std::free(reply);
    return found;
}

bool askFrameExtents(QWidget *window, QMargins &margins)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !windowManagerAnswers(c, root, request))
        return false;

    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
    // The answer is a property on the window; it usually comes within a few
    // milliseconds. Qt's own event reader keeps the connection's events.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    do {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        const bool ok = reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16;
        if (ok) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
        }
        std::free(reply);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}
#endif

} // namespace

QMargins predictFrameMargins(QWidget *window)
{
    static QHash<int, QMargins> learnt;
    const int kind = int(window->windowFlags());
    if (const auto it = learnt.constFind(kind); it != learnt.constEnd())
        return *it;
    QMargins margins;
#ifdef SHELL_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !askFrameExtents(window, margins))
        margins = QMargins();
#endif
    learnt.insert(kind, margins);
    return margins;
}

QPoint centredClientPosition(const QRect &screen, const QSize &client, const QMargins &frame)
{
    const int outerWidth = client.width() + frame.left() + frame.right();
    const int outerHeight = client.height() + frame.top() + frame.bottom();
    const int left = std::max(0, (screen.width() - outerWidth) / 2);
    const int top = std::max(0, (screen.height() - outerHeight) / 2);
    return {screen.x() + left + frame.left(), screen.y() + top + frame.top()};
}

} // namespace shell
