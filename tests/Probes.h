#pragma once

#include "shell/app/Application.h"
#include "shell/window/Form.h"
#include "windows/Unit2.h"
#include "windows/WindowSet.h"

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

// A component of a window, by name and kind; a missing one ends the test.
template<class T>
T *part(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s in %s", name, qPrintable(window->objectName()));
    return found;
}

// The program's windows on screen, in creation order.
inline QStringList onScreen()
{
    QStringList names;
    for (shell::TForm *form : shell::TApplication::forms())
        if (form->isVisible())
            names << form->objectName();
    return names;
}

// The program as it starts: every window created, the dial-up window shown.
inline std::unique_ptr<shell::TApplication> startProgram()
{
    auto application = std::make_unique<shell::TApplication>();
    application->Initialize();
    createWindows(*application);
    Form2->showPlaced();
    if (!QTest::qWaitForWindowExposed(Form2))
        qFatal("the dial-up window did not appear");
    return application;
}

// Fails the test when a window is left modal, disabled, or on screen beside
// the dial-up window.
inline void checkOnlyTheDialupWindowLeft()
{
    for (shell::TForm *form : shell::TApplication::forms()) {
        QVERIFY2(!form->isModal() && form->isEnabled(), qPrintable(form->objectName()));
        QVERIFY2(form == Form2 || !form->isVisible(), qPrintable(form->objectName()));
    }
}

// Records the order in which windows disappear.
class HideLog : public QObject
{
public:
    QStringList entries;
    HideLog() = default;
    HideLog(std::initializer_list<QWidget *> windows)
    {
        for (QWidget *w : windows)
            watch(w);
    }
    void watch(QWidget *w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            entries << watched->objectName();
        return false;
    }
};

// Runs an action each time a watched window is shown.
class OnShow : public QObject
{
public:
    explicit OnShow(std::function<void()> action) : m_action(std::move(action)) {}
    OnShow(QWidget *window, std::function<void()> action) : OnShow(std::move(action)) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_action();
        return false;
    }

private:
    std::function<void()> m_action;
};
