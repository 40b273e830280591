#pragma once

#include "shell/base/Platform.h"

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

// Remembers the frame the window manager actually put around `window`:
// windows of its kind are predicted with it from then on.
void learnFrameMargins(QWidget *window, const QMargins &frame);

// The frame the window manager reports around `window` since it last
// mapped it, if it has reported one. An estimate given before mapping is
// not a report: predictFrameMargins() takes it off the window.
std::optional<QMargins> reportedFrameMargins(QWidget *window);

// Whether a native event of `window` may bring a frame report: the window
// was mapped, or the window manager set its frame extents.
using FrameNews = Platform::FrameNews;
FrameNews frameNews(QWidget *window, const QByteArray &eventType, void *message);

// How many of the frame's pixels make one unit of the window's places.
qreal framePixelsPerUnit(QWidget *window);

// Client position that centres the outer rectangle (client plus frame) on
// the screen; the outer rectangle's corner never lies left of or above it.
// Screen and client are in the window's units, the frame in pixels of
// which `pixelsPerUnit` make a unit.
QPoint centredClientPosition(const QRect &screen, const QSize &client, const QMargins &frame,
                             qreal pixelsPerUnit = 1.0);

// Client position to ask for with centre gravity (showWithCentreGravity),
// where the frame is not known: the window manager centres the frame it
// draws on the middle of the client area asked for.
QPoint gravityCentredClientPosition(const QRect &screen, const QSize &client);

// Shows `window` for the first time with centre gravity in its size hints,
// so that the window manager places its frame's middle where the middle of
// the client area was asked to be. Where there is no such hint, it is shown
// as it is.
void showWithCentreGravity(QWidget *window);

// Puts back the gravity Qt gives `window` once the window manager has placed
// it. Some window managers move a window they let go of by its gravity, and
// the toolkit does not hear of that move.
void endCentreGravity(QWidget *window);

} // namespace shell
