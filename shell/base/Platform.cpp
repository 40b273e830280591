#include "shell/base/Platform.h"

#include <QApplication>
#include <QWidget>

namespace shell {

Platform::~Platform() = default;

void Platform::runMainLoop()
{
    QApplication::exec();
}

void Platform::show(QWidget *window)
{
    window->show();
}

void Platform::showWithCentreGravity(QWidget *window)
{
    show(window);
}

QWidget *Platform::windowWithKeyboard()
{
    return QApplication::activeWindow();
}

} // namespace shell
