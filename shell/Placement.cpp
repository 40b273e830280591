#include "Placement.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// Whether a window manager decides where the windows go: one that does
// takes the maps and moves of the root window's children to itself.
bool windowManagerRunning(xcb_connection_t *c, xcb_window_t root)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
    const bool running = reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    std::free(reply);
    return running;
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

// Reads the frame extents property of a window: left, right, top, bottom.
std::optional<QMargins> readFrameExtents(xcb_connection_t *c, xcb_window_t id)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(reply);
    return margins;
}

xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A window's Motif hints that leave its decorations to the window manager
// mean a full frame. Some window managers estimate the frame from the
// decorations field alone, though, and answer "no frame" for a zero there
// even where its flag says the field is unused. While the question is out,
// the window says outright what it means.
class ExplicitDecorations
{
public:
    ExplicitDecorations(xcb_connection_t *c, xcb_window_t id) : m_c(c), m_id(id), m_hints(atom(c, "_MOTIF_WM_HINTS"))
    {
        constexpr uint32_t DecorationsFlag = 1u << 1;
        constexpr uint32_t AllDecorations = 1u << 0;
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, m_hints, m_hints, 0, 5), nullptr);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 20) {
            std::memcpy(m_original, xcb_get_property_value(reply), sizeof m_original);
            if (!(m_original[0] & DecorationsFlag)) {
                uint32_t asked[5];
                std::memcpy(asked, m_original, sizeof asked);
                asked[0] |= DecorationsFlag;
                asked[2] = AllDecorations;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, m_hints, m_hints, 32, 5, asked);
                m_changed = true;
            }
        }
        std::free(reply);
    }
    ~ExplicitDecorations()
    {
        if (m_changed)
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_id, m_hints, m_hints, 32, 5, m_original);
    }
    ExplicitDecorations(const ExplicitDecorations &) = delete;
    ExplicitDecorations &operator=(const ExplicitDecorations &) = delete;

private:
    xcb_connection_t *m_c;
    xcb_window_t m_id;
    xcb_atom_t m_hints;
    uint32_t m_original[5] = {};
    bool m_changed = false;
};

bool askFrameExtents(QWidget *window, QMargins &margins)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return false;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !windowManagerAnswers(c, root, request))
        return false;

    const ExplicitDecorations explicitDecorations(c, id);
    xcb_delete_property(c, id, extents);
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
    // The answer is a property on the window; it usually comes within a
    // millisecond or two, and the window waits for it before it is
    // shown, so the first looks come soon after each other and the later
    // ones further apart. Qt's own event reader keeps the connection's
    // events. The answer is taken off again, so that what the window
    // carries once mapped is what the window manager really drew.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    auto pause = std::chrono::microseconds(50);
    do {
        if (const std::optional<QMargins> answer = readFrameExtents(c, id)) {
            margins = *answer;
            xcb_delete_property(c, id, extents);
            return true;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool hasProperty(xcb_connection_t *c, xcb_window_t id, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool present = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return present;
}

// Waits, a second at most, until the window manager has taken a window
// just mapped: it writes the window's state once it has. Qt's event reader
// keeps the connection's events, so the property is looked at, soon after
// the map and then further apart.
void waitUntilManaged(xcb_connection_t *c, xcb_window_t id)
{
    const xcb_atom_t state = atom(c, "WM_STATE");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    auto pause = std::chrono::microseconds(50);
    while (!hasProperty(c, id, state) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

// Gravity in a window's size hints (WM_NORMAL_HINTS): what the position
// asked for is the position of. With centre gravity the window manager keeps
// the middle of the client area asked for as the middle of the frame it
// draws; with static gravity, which Qt sets for a window placed by its
// client area, it keeps the client area where it was asked to be.
constexpr uint32_t CentreGravity = 5;
constexpr uint32_t StaticGravity = 10;

void setGravity(xcb_connection_t *c, xcb_window_t id, uint32_t gravity)
{
    constexpr int HintWords = 18;
    constexpr uint32_t GravityFlag = 1u << 9;
    constexpr int GravityWord = 17;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, HintWords), nullptr);
    uint32_t hints[HintWords] = {};
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == int(sizeof hints))
        std::memcpy(hints, xcb_get_property_value(reply), sizeof hints);
    std::free(reply);
    hints[0] |= GravityFlag;
    hints[GravityWord] = gravity;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, HintWords,
                        hints);
}
#endif

// What is known of the frames of this run's windows: by kind, as the window
// manager estimated or drew them, and the kinds it gave no estimate for.
struct FrameKnowledge
{
    QHash<int, QMargins> byKind;
    QSet<int> unanswered;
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

} // namespace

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
#ifdef SHELL_HAVE_XCB
    if (xcb_connection_t *c = x11Connection()) {
        if (known.unanswered.contains(kind))
            return std::nullopt;
        if (!windowManagerRunning(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root))
            return QMargins();
        QMargins margins;
        if (askFrameExtents(window, margins)) {
            known.byKind.insert(kind, margins);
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
    if (xcb_connection_t *c = x11Connection())
        return readFrameExtents(c, xcb_window_t(window->winId()));
#endif
    return std::nullopt;
}

qreal framePixelsPerUnit([[maybe_unused]] QWidget *window)
{
#ifdef SHELL_HAVE_XCB
    if (x11Connection())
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
        static const xcb_atom_t extents = atom(x11Connection(), "_NET_FRAME_EXTENTS");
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
    if (xcb_connection_t *c = x11Connection()) {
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
        setGravity(c, id, CentreGravity);
        xcb_map_window(c, id);
        xcb_flush(c);
        waitUntilManaged(c, id);
        window->show();
        return;
    }
#endif
    window->show();
}

void endCentreGravity([[maybe_unused]] QWidget *window)
{
#ifdef SHELL_HAVE_XCB
    if (xcb_connection_t *c = x11Connection()) {
        setGravity(c, xcb_window_t(window->winId()), StaticGravity);
        xcb_flush(c);
    }
#endif
}

} // namespace shell
