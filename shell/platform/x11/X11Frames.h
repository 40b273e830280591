#pragma once

// What placing a window on an X display asks of the window manager: its
// estimate of a frame before the window is mapped, the frame it reports,
// a window's gravity, and the sign that it has taken a window.

#include <QMargins>
#include <QtGui/qtguiglobal.h>

#include <chrono>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace shell::x11 {

// The toolkit's connection to the X display; null on any other display.
xcb_connection_t *connection();

// Whether a window manager decides where the windows go.
bool windowManagerRunning(xcb_connection_t *c);

// The frame extents a window carries (_NET_FRAME_EXTENTS), if any.
xcb_atom_t frameExtentsAtom(xcb_connection_t *c);
std::optional<QMargins> frameExtents(xcb_connection_t *c, xcb_window_t window);

// The window manager's estimate of the frame it would put around a window
// not yet mapped (_NET_REQUEST_FRAME_EXTENTS). The question is sent when it
// is made and the answer taken up later, so that the window manager can
// work it out meanwhile.
class FrameQuestion
{
public:
    // Nothing when the window manager takes no such question.
    static std::unique_ptr<FrameQuestion> ask(xcb_connection_t *c, xcb_window_t window);
    ~FrameQuestion();
    FrameQuestion(const FrameQuestion &) = delete;
    FrameQuestion &operator=(const FrameQuestion &) = delete;

    xcb_window_t window() const { return m_window; }
    // The estimate, waited for until a second after the question was asked.
    // It is taken off the window again, so that what the window carries
    // once mapped is what the window manager really drew.
    std::optional<QMargins> answer();

private:
    FrameQuestion(xcb_connection_t *c, xcb_window_t window) : m_c(c), m_window(window) {}

    xcb_connection_t *m_c;
    xcb_window_t m_window;
    std::chrono::steady_clock::time_point m_asked;
    uint32_t m_motifHints[5] = {};
    bool m_hintsChanged = false;
};

// Gravity in a window's size hints (WM_NORMAL_HINTS): what the position
// asked for is the position of. With centre gravity the window manager keeps
// the middle of the client area asked for as the middle of the frame it
// draws; with static gravity, which Qt sets for a window placed by its
// client area, it keeps the client area where it was asked to be.
constexpr uint32_t CentreGravity = 5;
constexpr uint32_t StaticGravity = 10;
void setGravity(xcb_connection_t *c, xcb_window_t window, uint32_t gravity);

// The window `window` is a dialog of (WM_TRANSIENT_FOR).
void setTransientFor(xcb_connection_t *c, xcb_window_t window, xcb_window_t owner);

// Maps a window, at once.
void map(xcb_connection_t *c, xcb_window_t window);

// Waits, a second at most, until the window manager has taken a window just
// mapped: it writes the window's state once it has.
void waitUntilManaged(xcb_connection_t *c, xcb_window_t window);

} // namespace shell::x11
