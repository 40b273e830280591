#include "shell/platform/unix/DisplayStart.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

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

// The display platforms the toolkit is about to try, in order, as it
// chooses them: the platform named on the command line or in the
// environment, else Wayland in a Wayland session, then X11.
QList<QByteArray> platformsTried()
{
    const QByteArray named = platformArgument.isEmpty() ? environment("QT_QPA_PLATFORM") : platformArgument;
    QList<QByteArray> platforms;
    for (QByteArray platform : named.split(';')) {
        if (const int colon = platform.indexOf(':'); colon >= 0)
            platform.truncate(colon);
        if (!platform.isEmpty())
            platforms << platform;
    }
    if (!platforms.isEmpty())
        return platforms;
    if (environment("XDG_SESSION_TYPE") == "wayland" || !environment("WAYLAND_DISPLAY").isEmpty())
        platforms << "wayland";
    return platforms << "xcb";
}

QByteArray unreached(const QByteArray &platform)
{
    if (platform.startsWith("wayland")) {
        const QByteArray name = environment("WAYLAND_DISPLAY");
        return "the Wayland display \"" + (name.isEmpty() ? QByteArray("wayland-0") : name) + "\"";
    }
    const QByteArray name = displayArgument.isEmpty() ? environment("DISPLAY") : displayArgument;
    return name.isEmpty() ? QByteArray("an X display (DISPLAY is not set)") : "the X display \"" + name + "\"";
}

[[noreturn]] void reportNoDisplay()
{
    const QList<QByteArray> platforms = platformsTried();
    const bool known = std::all_of(platforms.begin(), platforms.end(), [](const QByteArray &platform) {
        return platform == "xcb" || platform.startsWith("wayland");
    });
    QByteArray first;
    if (pluginMissing && platforms.size() == 1) {
        first = "the display platform \"" + platforms.first() + "\" is not installed";
    } else if (!known) {
        first = "the display platform \"" + platforms.join(';') + "\" could not start";
    } else if (platforms == QList<QByteArray>{"xcb"} && displayArgument.isEmpty() && environment("DISPLAY").isEmpty()) {
        first = "no display is set (neither DISPLAY nor WAYLAND_DISPLAY)";
    } else {
        QList<QByteArray> displays;
        for (const QByteArray &platform : platforms)
            displays << unreached(platform);
        first = "could not reach " + displays.join(" nor ");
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
    // In a Wayland session that also offers an X display (Xwayland), the
    // windows go to the X display: there the program places its windows
    // itself and knows which window lies under a point, as its windows'
    // rules need. Native Wayland stays the fallback, should the X display
    // not answer. A platform the user names is taken as it is.
    if (platformArgument.isEmpty() && environment("QT_QPA_PLATFORM").isEmpty() && !environment("DISPLAY").isEmpty()
        && (environment("XDG_SESSION_TYPE") == "wayland" || !environment("WAYLAND_DISPLAY").isEmpty()))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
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

} // namespace shell
