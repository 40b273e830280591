#include "shell/window/Activation.h"

#include "shell/base/Platform.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace shell {

namespace {

// Whether the keyboard is with a window of the program that takes no input.
bool keyboardWithDisabledWindow()
{
    const QWidget *window = platform().windowWithKeyboard();
    return window && !window->isEnabled();
}

void ask(QWidget *window)
{
    platform().beforeActivation(window);
    window->raise();
    window->activateWindow();
}

// A compositor that is moving a window when the request comes drops it:
// GNOME's does while the user still holds the title bar of the window
// beneath, which took the keyboard at the press. The request is made again
// for a while, as long as the keyboard stays with a window of the program
// that takes no input; once the user has gone to another program's window,
// or the window is active or gone, it is not.
constexpr int Retries = 30;
constexpr int RetryMs = 100;

void askAgainLater(QPointer<QWidget> window, int retries)
{
    QTimer::singleShot(RetryMs, window, [window, retries] {
        if (!window || !window->isVisible() || !keyboardWithDisabledWindow())
            return;
        ask(window);
        if (retries > 1)
            askAgainLater(window, retries - 1);
    });
}

} // namespace

void activateNow(QWidget *window)
{
    ask(window);
    askAgainLater(window, Retries);
}

} // namespace shell
