#include "shell/platform/x11/X11Frames.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

namespace shell::x11 {

namespace {

struct Atoms
{
    xcb_atom_t requestFrameExtents, frameExtents, supported, motifHints, wmState;
};

// Asked of the server once, all in one go: one wait for the answers
// instead of one for each.
const Atoms &atoms(xcb_connection_t *c)
{
    static const Atoms known = [c] {
        const char *names[] = {"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS", "_NET_SUPPORTED", "_MOTIF_WM_HINTS",
                               "WM_STATE"};
        constexpr int count = int(std::size(names));
        xcb_intern_atom_cookie_t cookies[count];
        for (int i = 0; i < count; ++i)
            cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
        xcb_atom_t got[count];
        for (int i = 0; i < count; ++i) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
            got[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
        return Atoms{got[0], got[1], got[2], got[3], got[4]};
    }();
    return known;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

bool hasProperty(xcb_connection_t *c, xcb_window_t id, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool present = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return present;
}

// Qt's own event reader keeps the connection's events, so a property the
// window manager is to write is looked at again and again: soon after the
// request and then further apart.
template<class Check>
bool pollUntil(std::chrono::steady_clock::time_point deadline, Check check)
{
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (check())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

// A window that may be gone by now is changed without an error report.
void quietly(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    xcb_discard_reply(c, cookie.sequence);
}

} // namespace

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A window manager takes the maps and moves of the root window's children
// to itself.
bool windowManagerRunning(xcb_connection_t *c)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, rootOf(c)), nullptr);
    const bool running = reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    std::free(reply);
    return running;
}

xcb_atom_t frameExtentsAtom(xcb_connection_t *c)
{
    return atoms(c).frameExtents;
}

// Left, right, top, bottom, as the property holds them.
std::optional<QMargins> frameExtents(xcb_connection_t *c, xcb_window_t id)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, atoms(c).frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(reply);
    return margins;
}

// A window's Motif hints that leave its decorations to the window manager
// mean a full frame. Some window managers estimate the frame from the
// decorations field alone, though, and answer "no frame" for a zero there
// even where its flag says the field is unused. While the question is out,
// the window says outright what it means.
std::unique_ptr<FrameQuestion> FrameQuestion::ask(xcb_connection_t *c, xcb_window_t id)
{
    const Atoms &a = atoms(c);
    if (a.requestFrameExtents == XCB_ATOM_NONE)
        return nullptr;
    const xcb_window_t root = rootOf(c);
    const auto supportedCookie = xcb_get_property(c, 0, root, a.supported, XCB_ATOM_ATOM, 0, 1024);
    const auto hintsCookie = xcb_get_property(c, 0, id, a.motifHints, a.motifHints, 0, 5);
    xcb_get_property_reply_t *supported = xcb_get_property_reply(c, supportedCookie, nullptr);
    xcb_get_property_reply_t *hints = xcb_get_property_reply(c, hintsCookie, nullptr);
    bool answers = false;
    if (supported && supported->format == 32) {
        const auto *list = static_cast<const xcb_atom_t *>(xcb_get_property_value(supported));
        const int count = xcb_get_property_value_length(supported) / 4;
        answers = std::find(list, list + count, a.requestFrameExtents) != list + count;
    }
    std::unique_ptr<FrameQuestion> question;
    if (answers) {
        question.reset(new FrameQuestion(c, id));
        constexpr uint32_t DecorationsFlag = 1u << 1;
        constexpr uint32_t AllDecorations = 1u << 0;
        if (hints && hints->format == 32 && xcb_get_property_value_length(hints) == 20) {
            std::memcpy(question->m_motifHints, xcb_get_property_value(hints), sizeof question->m_motifHints);
            if (!(question->m_motifHints[0] & DecorationsFlag)) {
                uint32_t asked[5];
                std::memcpy(asked, question->m_motifHints, sizeof asked);
                asked[0] |= DecorationsFlag;
                asked[2] = AllDecorations;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.motifHints, a.motifHints, 32, 5, asked);
                question->m_hintsChanged = true;
            }
        }
        xcb_delete_property(c, id, a.frameExtents);
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = a.requestFrameExtents;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(c);
        question->m_asked = std::chrono::steady_clock::now();
    }
    std::free(supported);
    std::free(hints);
    return question;
}

FrameQuestion::~FrameQuestion()
{
    if (m_hintsChanged) {
        const xcb_atom_t hints = atoms(m_c).motifHints;
        quietly(m_c, xcb_change_property_checked(m_c, XCB_PROP_MODE_REPLACE, m_window, hints, hints, 32, 5,
                                                 m_motifHints));
        xcb_flush(m_c);
    }
}

// It usually comes within a millisecond or two.
std::optional<QMargins> FrameQuestion::answer()
{
    std::optional<QMargins> margins;
    pollUntil(m_asked + std::chrono::milliseconds(1000), [&] { return bool(margins = frameExtents(m_c, m_window)); });
    if (margins)
        quietly(m_c, xcb_delete_property_checked(m_c, m_window, atoms(m_c).frameExtents));
    return margins;
}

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

void setTransientFor(xcb_connection_t *c, xcb_window_t id, xcb_window_t owner)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
}

void map(xcb_connection_t *c, xcb_window_t id)
{
    xcb_map_window(c, id);
    xcb_flush(c);
}

void waitUntilManaged(xcb_connection_t *c, xcb_window_t id)
{
    const xcb_atom_t state = atoms(c).wmState;
    pollUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(1000),
              [&] { return hasProperty(c, id, state); });
}

} // namespace shell::x11
