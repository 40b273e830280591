#include "shell/input/HeldInput.h"

#include "shell/window/Form.h"
#include "shell/base/Input.h"
#include "shell/window/WindowRegistry.h"
#include "shell/base/Platform.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace shell {

namespace {

QEvent::Type releaseRequestType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// The input that can be held and given out again; touch, tablet and
// shortcut events pass as they come.
bool isHeldInput(QEvent::Type type)
{
    const Input input = inputOf(type);
    return input != Input::None && input != Input::Other;
}

bool isProgramWindow(const QObject *object)
{
    if (!object->isWindowType())
        return false;
    for (const QWidget *window : WindowRegistry::instance().windows())
        if (window->windowHandle() == object)
            return true;
    return false;
}

// The program's window whose client area is under a point of the screen
// now, if no other of its windows or their frames covers the point.
QWindow *windowAt(QWindow *sentTo, const QPointF &global)
{
    // FIXME: a client of a Wayland compositor is not told where its windows
    // are, so the window beneath a point cannot be found; input there goes to the window
    // it was sent to while that is on screen, and is dropped otherwise.
    if (!platform().knowsWindowPlaces())
        return sentTo && sentTo->isVisible() ? sentTo : nullptr;
    for (QWidget *window : WindowRegistry::instance().stacking()) {
        if (!window->frameGeometry().contains(global.toPoint()))
            continue;
        return window->geometry().contains(global.toPoint()) ? window->windowHandle() : nullptr;
    }
    return nullptr;
}

} // namespace

HeldInput::HeldInput()
{
    connect(&WindowRegistry::instance(), &WindowRegistry::modalStackChanged, this, &HeldInput::scheduleRelease);
}

HeldInput::~HeldInput() = default;

bool HeldInput::mustWait()
{
    const WindowRegistry &registry = WindowRegistry::instance();
    if (registry.endRequested())
        return true;
    const auto *top = qobject_cast<const TForm *>(registry.topWindow());
    return top && top->closePending();
}

bool HeldInput::eventFilter(QObject *watched, QEvent *event)
{
    if (!isHeldInput(event->type()) || event == m_delivering || !isProgramWindow(watched))
        return false;
    auto *window = static_cast<QWindow *>(watched);
    if (m_held.empty() && !mustWait()) {
        // Where the keys go to the window the system last activated, which
        // lags behind a modal window just opened (a web page: there the keys
        // are the page's, not a window's), they go to the window on top, the
        // only one that takes input.
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        const QWidget *top = WindowRegistry::instance().topWindow();
        if (key && platform().keysGoToLastActivated() && top && top->windowHandle() != window) {
            deliver(window, event);
            return true;
        }
        if (window->isVisible())
            return false;
        // The display server sent it while the window was still on screen;
        // it goes where it would go now.
        deliver(window, event);
        return true;
    }
    if (WindowRegistry::instance().endRequested())
        return true;
    m_held.push_back({window, std::unique_ptr<QEvent>(event->clone())});
    if (!mustWait())
        scheduleRelease();
    return true;
}

void HeldInput::scheduleRelease()
{
    if (m_releaseQueued || m_held.empty())
        return;
    m_releaseQueued = true;
    QCoreApplication::postEvent(this, new QEvent(releaseRequestType()));
}

bool HeldInput::event(QEvent *event)
{
    if (event->type() != releaseRequestType())
        return QObject::event(event);
    m_releaseQueued = false;
    releaseOne();
    return true;
}

void HeldInput::releaseOne()
{
    if (WindowRegistry::instance().endRequested()) {
        m_held.clear();
        return;
    }
    // A loop that has yet to see its mark asks again once it has.
    if (m_held.empty() || mustWait())
        return;
    const Held held = std::move(m_held.front());
    m_held.pop_front();
    // Asked for before delivering: the event may start a handler that opens
    // a modal window, whose loop then gives out the rest.
    scheduleRelease();
    deliver(held.window, held.event.get());
}

void HeldInput::deliver(QWindow *window, QEvent *event)
{
    const QEvent *outer = m_delivering;
    auto send = [&](QWindow *target, QEvent *event) {
        m_delivering = event;
        QCoreApplication::sendEvent(target, event);
        m_delivering = outer;
    };
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        if (QWidget *top = WindowRegistry::instance().topWindow(); top && top->isVisible() && top->windowHandle())
            send(top->windowHandle(), event);
        return;
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QWindow *target = windowAt(window, wheel->globalPosition());
        if (!target)
            return;
        const QPointF local = target->mapFromGlobal(wheel->globalPosition());
        QWheelEvent moved(local, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                          wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                          wheel->pointingDevice());
        moved.setTimestamp(wheel->timestamp());
        send(target, &moved);
        return;
    }
    default: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        QWindow *target = windowAt(window, mouse->globalPosition());
        if (!target)
            return;
        const QPointF local = target->mapFromGlobal(mouse->globalPosition());
        QMouseEvent moved(mouse->type(), local, local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                          mouse->modifiers(), mouse->pointingDevice());
        moved.setTimestamp(mouse->timestamp());
        send(target, &moved);
        return;
    }
    }
}

} // namespace shell
