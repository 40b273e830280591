#include "shell/app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace shell {

namespace {

bool asksForAnswer(const char *argument)
{
    for (const char *option : {"-h", "-help", "--help", "-v", "-version", "--version"})
        if (std::strcmp(argument, option) == 0)
            return true;
    return false;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv)
{
    // Most starts name no option at all; the parser is made only when an
    // answer is asked for.
    bool asked = false;
    for (int i = 1; i < argc && !asked; ++i)
        asked = asksForAnswer(argv[i]);
    if (!asked)
        return std::nullopt;

    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    // The toolkit's own options are written with one dash (-platform xcb).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("A joke program posing as a dial-up client."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption({QStringLiteral("platform"),
                      QStringLiteral("The display to show the windows on: xcb (an X display, also Xwayland in a "
                                     "Wayland session) or wayland (native Wayland). Without it the program takes "
                                     "the X display where DISPLAY is set, else Wayland; QT_QPA_PLATFORM chooses "
                                     "the same way."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("display"), QStringLiteral("The X display to use with xcb, in place of DISPLAY."),
                      QStringLiteral("name")});
    // Other options of the toolkit (-style and the like) are taken when the
    // program starts; here they are not errors.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::fputs("\nThe options every Qt Widgets program takes are taken as well; see zakhod(6).\n", stdout);
    } else {
        std::printf("zakhod %s\n", ZAKHOD_VERSION);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace shell
