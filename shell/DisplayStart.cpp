#include "DisplayStart.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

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

} // namespace shell
