#pragma once

#include "shell/Application.h"
#include "shell/Form.h"

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <initializer_list>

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
