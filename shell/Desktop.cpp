#include "Desktop.h"

#include "Application.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>

#include <qt_windows.h>
#endif

namespace shell {

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> held;
bool pluginMissing = false;
QByteArray platformArgument, displayArgument;  // -platform and -display on the command line

QByteArray environment(const char *name)
{
    return qgetenv(name);
}

// The display platform the toolkit is about to use, as it chooses it: the
// platform named in the environment, else Wayland in a Wayland session with
// WAYLAND_DISPLAY set, else X11.
QByteArray chosenPlatform()
{
    QByteArray platform = platformArgument.isEmpty() ? environment("QT_QPA_PLATFORM") : platformArgument;
    if (const int colon = platform.indexOf(':'); colon >= 0)
        platform.truncate(colon);
    if (const int semicolon = platform.indexOf(';'); semicolon >= 0)
        platform.truncate(semicolon);
    if (!platform.isEmpty())
        return platform;
    if (environment("XDG_SESSION_TYPE") == "wayland" && !environment("WAYLAND_DISPLAY").isEmpty())
        return "wayland";
    return "xcb";
}

[[noreturn]] void reportNoDisplay()
{
    const QByteArray platform = chosenPlatform();
    QByteArray first;
    if (pluginMissing) {
        first = "the display platform \"" + platform + "\" is not installed";
    } else if (platform.startsWith("wayland")) {
        const QByteArray name = environment("WAYLAND_DISPLAY");
        first = "could not reach the Wayland display \"" + (name.isEmpty() ? QByteArray("wayland-0") : name) + "\"";
    } else if (platform == "xcb") {
        const QByteArray name = displayArgument.isEmpty() ? environment("DISPLAY") : displayArgument;
        first = name.isEmpty() ? QByteArray("no display is set (neither DISPLAY nor WAYLAND_DISPLAY)")
                               : "could not reach the X display \"" + name + "\"";
    } else {
        first = "the display platform \"" + platform + "\" could not start";
    }
    std::fprintf(stderr,
                 "zakhod: %s.\n"
                 "zakhod shows windows and needs a desktop: start it in an X11 or Wayland session.\n",
                 first.constData());
    std::fflush(stderr);
    // Nothing of the toolkit is up yet, so there is nothing to unwind.
    std::_Exit(1);
}

void holdStartMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        reportNoDisplay();
    if (text.startsWith(QLatin1String("Could not find the Qt platform plugin")))
        pluginMissing = true;
    held.append({type, context.category, context.file, context.function, context.line, text});
}

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

extern "C" void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}
#endif

#ifdef Q_OS_WIN
// The toolkit pairs each key press with its release; a press that comes
// while it still holds an unreleased one of the same key counts as the key
// repeating. Under Wine the release of a key that closed the window holding
// the keyboard can go to no window at all (the X server sends it while no
// window has the focus), so the next press of that key, Enter on the next
// window for one, arrived as a repeat. A press whose previous-state bit is
// clear is a new press: the release the toolkit missed is sent to the same
// window just before it. With no unreleased press on record the toolkit
// ignores that release, so nothing changes where nothing was lost.
class LostKeyReleases : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        const bool press = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
        constexpr LPARAM wasDown = LPARAM(1) << 30, released = LPARAM(1) << 31;
        if (press && !(msg->lParam & wasDown) && !isModifier(msg->wParam))
            SendMessageW(msg->hwnd, msg->message == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP, msg->wParam,
                         msg->lParam | wasDown | released);
        return false;
    }

private:
    static bool isModifier(WPARAM key)
    {
        switch (key) {
        case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
            return true;
        default:
            return false;
        }
    }
};
#endif

} // namespace

void watchPlatformStart(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray option(argv[i]);
        if (option == "-platform" || option == "--platform")
            platformArgument = argv[i + 1];
        else if (option == "-display" || option == "--display")
            displayArgument = argv[i + 1];
    }
    previousHandler = qInstallMessageHandler(holdStartMessages);
}

void platformStarted()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &m : std::exchange(held, {})) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(), m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}

void endOnSignals()
{
#ifdef Q_OS_UNIX
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        std::perror("zakhod: no pipe for the end signals");
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[64];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        // Asking twice changes nothing: the windows already unwinding go on.
        TApplication::Terminate();
    });
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old = {};
        if (::sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
#endif
}

void mendLostKeyReleases()
{
#ifdef Q_OS_WIN
    static LostKeyReleases filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
#endif
}

} // namespace shell
