#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QByteArray;
class QWidget;

namespace shell {

// The frame the window manager will put around `window`, known before the
// window is first shown so that it can be placed without a visible jump.
// It is the frame a window of the same kind already had, or else the
// system's estimate (Platform::frameEstimate); nothing when it gives none.
std::optional<QMargins> predictFrameMargins(QWidget *window);

// Asks for the window manager's estimate of `window`'s frame now, where its
// kind's frame is not known yet, so that the window manager works it out
// while the window is still being built; predictFrameMargins() takes the
// answer up. The window's kind must be the one it is shown with.
void askFrameMarginsAhead(QWidget *window);

// How many of the frame's pixels make one unit of the window's places.
qreal framePixelsPerUnit(QWidget *window);

// Client position that centres the outer rectangle (client plus frame) on
// the screen; the outer rectangle's corner never lies left of or above it.
// Screen and client are in the window's units, the frame in pixels of
// which `pixelsPerUnit` make a unit.
QPoint centredClientPosition(const QRect &screen, const QSize &client, const QMargins &frame,
                             qreal pixelsPerUnit = 1.0);

// Client position to ask for with centre gravity (FrameWatch::show),
// where the frame is not known: the window manager centres the frame it
// draws on the middle of the client area asked for.
QPoint gravityCentredClientPosition(const QRect &screen, const QSize &client);

// What a window waits to hear of its frame once shown: the frame the window
// manager draws at its first showing, learned for the windows of its kind,
// and the end of the centre gravity it was shown with. The window passes
// on its native events.
class FrameWatch
{
public:
    // The frame the window manager draws at the window's next showing is
    // to be learned for its kind.
    void learnNextFrame();
    // Shows `window`. With centre gravity in its size hints, where
    // `byGravity`, the window manager places its frame's middle where the
    // middle of the client area was asked to be, and the gravity Qt gives
    // the window is put back once it is mapped: some window managers move a
    // window they let go of by its gravity, and the toolkit does not hear of
    // that move. Where there is no such hint, it is shown as it is.
    void show(QWidget *window, bool byGravity);
    // `window` is about to be hidden: its gravity is put back, and a frame
    // not reported by now is not learned.
    void hiding(QWidget *window);
    void nativeEvent(QWidget *window, const QByteArray &eventType, void *message);

private:
    void learnReportedFrame(QWidget *window);

    bool m_learns = false;
    bool m_mappedSinceShown = false;
    bool m_byGravity = false;
};

} // namespace shell
