#include "shell/window/WindowRegistry.h"

#include "shell/window/Activation.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace shell {

namespace {

QEvent::Type endRequestType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(QWidget *window)
{
    m_windows << window;
}

void WindowRegistry::remove(QWidget *window)
{
    m_windows.removeAll(window);
    m_modal.removeAll(window);
    if (m_main == window)
        m_main = nullptr;
}

void WindowRegistry::pushModal(QWidget *window)
{
    m_modal << window;
    emit modalStackChanged();
}

void WindowRegistry::popModal(QWidget *window)
{
    m_modal.removeAll(window);
    emit modalStackChanged();
}

QWidget *WindowRegistry::topWindow() const
{
    return m_modal.isEmpty() ? m_main : m_modal.last();
}

QList<QWidget *> WindowRegistry::stacking() const
{
    QList<QWidget *> windows;
    for (auto it = m_modal.crbegin(); it != m_modal.crend(); ++it)
        if ((*it)->isVisible())
            windows << *it;
    if (m_main && m_main->isVisible() && !windows.contains(m_main))
        windows << m_main;
    return windows;
}

void WindowRegistry::raiseTopModal()
{
    if (m_modal.isEmpty())
        return;
    activateNow(m_modal.last());
}

void WindowRegistry::requestEnd()
{
    QCoreApplication::postEvent(this, new QEvent(endRequestType()));
}

void WindowRegistry::forgetEndRequest()
{
    QCoreApplication::removePostedEvents(this, endRequestType());
    m_endRequested = false;
}

bool WindowRegistry::event(QEvent *event)
{
    if (event->type() != endRequestType())
        return QObject::event(event);
    // Every modal loop sees this after the event and unwinds, innermost
    // first; the main loop ends when control is back in it.
    m_endRequested = true;
    emit ending();
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    return true;
}

} // namespace shell
