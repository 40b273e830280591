#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QObject;
class QWindow;

namespace shell {

// The monitors' rectangles in the windows' units, the primary monitor's
// first, then as the toolkit lists them.
QList<QRect> monitorRects();

// Which of `monitors` holds `window`: the one most of it lies on; of
// monitors that hold equal parts, the one listed first; for a window on
// none of them, the one it lies nearest to. -1 when there is no monitor.
qsizetype monitorHolding(const QList<QRect> &monitors, const QRect &window);

// How far `window` must move to stand whole on the monitors. Nothing when
// every part of it lies on one monitor or another, as it may across two
// side by side; else it goes onto the monitor it needs the shortest move to
// stand whole on (the first listed of those equally near). One larger than
// the monitor gets its top and left side onto it, which keeps its title bar
// in reach.
QPoint shiftOntoMonitors(const QList<QRect> &monitors, const QRect &window);

// The monitor a window opened by `opener` is centred on: the one that holds
// most of the opener's outer rectangle, or the primary monitor for a window
// nothing opens. Empty when there is no monitor.
QRect monitorForWindowOpenedBy(const QWindow *opener);

// From now until `owner` goes, whenever the monitors change (one is added,
// removed or changes size), the program's windows on screen that are no
// longer whole on them are moved onto them (shiftOntoMonitors). Windows
// hidden then are put right when they come back (TForm::showPlaced). Not
// for a system that keeps the windows in view itself (a web page's
// desktop: Platform::keepsWindowsInView).
void keepWindowsOnMonitors(QObject *owner);

// The windows move with the desktop's middle when the desktop changes from
// `before` to `now`: a window centred on it stays centred, the windows keep
// where they stand to one another, and a hidden one comes back where it
// would have stood.
void moveWindowsWithDesktop(const QRect &before, const QRect &now);

} // namespace shell
