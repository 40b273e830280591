#include "shell/window/Monitors.h"

#include "shell/window/Form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace shell {

namespace {

qint64 area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The square of the distance between two rectangles: nothing where they
// meet or overlap.
qint64 squaredGap(const QRect &a, const QRect &b)
{
    const qint64 across = std::max({qint64(0), qint64(b.left()) - (a.left() + a.width()),
                                    qint64(a.left()) - (b.left() + b.width())});
    const qint64 down = std::max({qint64(0), qint64(b.top()) - (a.top() + a.height()),
                                  qint64(a.top()) - (b.top() + b.height())});
    return across * across + down * down;
}

// Where a side of `length` starting at `start` goes to lie within the span
// of `room` from `from`: as little moved as it can, and at `from` when it is
// longer than the span.
int fitted(int start, int length, int from, int room)
{
    if (length >= room)
        return from;
    return std::clamp(start, from, from + room - length);
}

} // namespace

QList<QRect> monitorRects()
{
    QList<QRect> monitors;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        monitors << primary->geometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != primary)
            monitors << screen->geometry();
    return monitors;
}

qsizetype monitorHolding(const QList<QRect> &monitors, const QRect &window)
{
    qsizetype best = -1;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const qint64 held = area(monitors[i] & window);
        if (held > bestArea) {
            best = i;
            bestArea = held;
        }
    }
    if (best >= 0)
        return best;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const qint64 gap = squaredGap(monitors[i], window);
        if (gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

QPoint shiftOntoMonitors(const QList<QRect> &monitors, const QRect &window)
{
    if (window.isEmpty() || monitors.isEmpty())
        return {};
    QRegion off(window);
    for (const QRect &monitor : monitors)
        off -= monitor;
    if (off.isEmpty())
        return {};
    QPoint best;
    qint64 bestLength = std::numeric_limits<qint64>::max();
    for (const QRect &monitor : monitors) {
        if (monitor.isEmpty())
            continue;
        const QPoint shift(fitted(window.left(), window.width(), monitor.left(), monitor.width()) - window.left(),
                           fitted(window.top(), window.height(), monitor.top(), monitor.height()) - window.top());
        const qint64 length = qint64(shift.x()) * shift.x() + qint64(shift.y()) * shift.y();
        if (length < bestLength) {
            best = shift;
            bestLength = length;
        }
    }
    return best;
}

QRect monitorForWindowOpenedBy(const QWindow *opener)
{
    const QList<QRect> monitors = monitorRects();
    if (monitors.isEmpty())
        return {};
    if (!opener)
        return monitors.first();
    return monitors[monitorHolding(monitors, opener->frameGeometry())];
}

void keepWindowsOnMonitors(QObject *owner)
{
    // A change of the monitors comes to the toolkit as several events (a
    // monitor removed, another one resized, the primary one changed), and
    // some window managers move the windows themselves meanwhile: the
    // windows are looked at once the monitors have held still for a moment,
    // so that only what is still off them is moved, and moved once.
    constexpr int SettledMs = 200;
    auto *settled = new QTimer(owner);
    settled->setSingleShot(true);
    settled->setInterval(SettledMs);
    QObject::connect(settled, &QTimer::timeout, settled, [] {
        const QList<QRect> monitors = monitorRects();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            if (!window->isVisible() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
                continue;
            if (const QPoint shift = shiftOntoMonitors(monitors, window->frameGeometry()); !shift.isNull())
                window->move(window->pos() + shift);
        }
    });
    const auto watch = [settled](QScreen *screen) {
        QObject::connect(screen, &QScreen::geometryChanged, settled, qOverload<>(&QTimer::start));
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, settled, [settled, watch](QScreen *screen) {
        watch(screen);
        settled->start();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, settled, qOverload<>(&QTimer::start));
}

void moveWindowsWithDesktop(const QRect &before, const QRect &now)
{
    const QPoint shift = now.center() - before.center();
    if (shift.isNull())
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<TForm *>(window))
            form->shiftWithDesktop(shift);
        else if (window->isVisible())
            window->move(window->pos() + shift);
    }
}

} // namespace shell
