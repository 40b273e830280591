#include "shell/input/LongPress.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace shell {

LongPress::LongPress()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    connect(&m_timer, &QTimer::timeout, this, &LongPress::fire);
}

bool LongPress::eventFilter(QObject *watched, QEvent *event)
{
    if (m_sending)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A press reaches the window first and then each component from the
        // one under the finger up to the window; each new press begins
        // afresh at the window, and the first component is the one it is for.
        // The second press of a double tap reaches the components as a
        // double click.
        if (watched->isWindowType()) {
            cancel();
            m_dropRelease = false;
        } else if (watched->isWidgetType() && !m_widget) {
            const auto *press = static_cast<const QMouseEvent *>(event);
            if (press->button() == Qt::LeftButton && press->source() != Qt::MouseEventNotSynthesized)
                start(static_cast<QWidget *>(watched), press);
        }
        return false;
    }
    case QEvent::MouseMove: {
        const auto *move = static_cast<const QMouseEvent *>(event);
        if (m_widget && (move->buttons() & Qt::LeftButton)
            && (move->globalPosition().toPoint() - m_global).manhattanLength()
                   > QGuiApplication::styleHints()->startDragDistance())
            cancel();
        return false;
    }
    case QEvent::MouseButtonRelease:
        cancel();
        return std::exchange(m_dropRelease, false);
    default:
        return false;
    }
}

void LongPress::start(QWidget *widget, const QMouseEvent *press)
{
    m_widget = widget;
    m_global = press->globalPosition().toPoint();
    m_timer.start();
}

void LongPress::cancel()
{
    m_timer.stop();
    m_widget = nullptr;
}

void LongPress::fire()
{
    const QPointer<QWidget> widget = std::exchange(m_widget, nullptr);
    // A pop-up that opened meanwhile (the list's drop-down opens on the
    // press) has the finger now.
    if (!widget || !widget->isVisible() || QApplication::activePopupWidget())
        return;
    QWindow *window = widget->window()->windowHandle();
    if (!window)
        return;
    // The window gives a release to the component that holds the press, and
    // outside every component it lets a button up without clicking it.
    const QPointF outside(-1, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, window->mapToGlobal(outside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    m_sending = true;
    QCoreApplication::sendEvent(window, &release);
    m_sending = false;
    if (!widget)
        return;
    m_dropRelease = true;
    // It goes where a right click's request goes: to the component and, if
    // it does not take it, on to those beneath it up to the window.
    QContextMenuEvent request(QContextMenuEvent::Mouse, widget->mapFromGlobal(m_global), m_global);
    QCoreApplication::sendEvent(widget, &request);
}

} // namespace shell
