#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace shell {

// The frame the window manager will put around `window`, known before the
// window is first shown so that it can be placed without a visible jump.
// On X11 the window manager is asked (_NET_REQUEST_FRAME_EXTENTS); what a
// window of the same kind already had is remembered. Without a window
// manager, or on platforms that place windows themselves, there is no frame.
QMargins predictFrameMargins(QWidget *window);

// Client position that centres the outer rectangle (client plus frame) on
// the screen; the outer rectangle's corner never lies left of or above it.
QPoint centredClientPosition(const QRect &screen, const QSize &client, const QMargins &frame);

} // namespace shell
