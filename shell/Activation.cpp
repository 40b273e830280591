#include "Activation.h"

#include "X11Frames.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#ifdef ZAKHOD_HAVE_XCB_TIME
#include <qpa/qplatformnativeinterface.h>

#include <cstdlib>
#endif

namespace shell {

namespace {

#ifdef ZAKHOD_HAVE_XCB_TIME
// The toolkit asks for activation with the time of the last X event the
// program received. A click on a frame goes to the window manager alone,
// and in a Wayland session every click goes through the compositor, so
// that time can be older than the click that activated the window beneath
// a modal window; GNOME's compositor then turns the request down, and the
// keyboard stays with the disabled window. The toolkit is given the
// server's present time first.
void takePresentTime(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = window->screen();
    if (!native || !screen)
        return;
    // The toolkit hands its functions out under one type and leaves their
    // own to the caller; the cast goes by way of the type that stands for
    // any function.
    using SetTime = void (*)(QScreen *, xcb_timestamp_t);
    const auto setAppTime = reinterpret_cast<SetTime>(
        reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
    const auto now = xcb_timestamp_t(quintptr(native->nativeResourceForScreen("gettimestamp", screen)));
    if (setAppTime && now != XCB_CURRENT_TIME)
        setAppTime(screen, now);
}
#endif

// Whether the keyboard is with a window of the program that takes no input.
// On an X display the server is asked: the toolkit counts a window it has
// asked to activate as active before the window manager has answered.
bool keyboardWithDisabledWindow()
{
    WId focused = 0;
#ifdef ZAKHOD_HAVE_XCB_TIME
    if (xcb_connection_t *c = x11::connection()) {
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        focused = reply ? WId(reply->focus) : 0;
        std::free(reply);
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (window->internalWinId() == focused && window->isVisible())
                return !window->isEnabled();
        return false;
    }
#endif
    const QWidget *active = QApplication::activeWindow();
    return active && !active->isEnabled();
}

void ask(QWidget *window)
{
#ifdef ZAKHOD_HAVE_XCB_TIME
    takePresentTime(window);
#endif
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
