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
// On X11 the window manager is asked (_NET_REQUEST_FRAME_EXTENTS); what a
// window of the same kind already had is remembered. Without a window
// manager, or on platforms that place windows themselves, there is no frame.
QMargins predictFrameMargins(QWidget *window);

// Remembers the frame the window manager actually put around `window`:
// windows of its kind are predicted with it from then on, and so are kinds
// the window manager gives no estimate for.
void learnFrameMargins(QWidget *window, const QMargins &frame);

// The frame the window manager reports around `window` since it last
// mapped it, if it has reported one. An estimate given before mapping is
// not a report: predictFrameMargins() takes it off the window.
std::optional<QMargins> reportedFrameMargins(QWidget *window);

// Whether a native event of `window` may bring a frame report: the window
// was mapped, or the window manager set its frame extents.
enum class FrameNews { None, Mapped, Extents };
FrameNews frameNews(QWidget *window, const QByteArray &eventType, void *message);

// Client position that centres the outer rectangle (client plus frame) on
// the screen; the outer rectangle's corner never lies left of or above it.
QPoint centredClientPosition(const QRect &screen, const QSize &client, const QMargins &frame);

} // namespace shell
