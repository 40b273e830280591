#include "shell/app/Application.h"
#include "shell/app/CommandLine.h"
#include "shell/app/PlatformChoice.h"
#include "shell/base/CodePage1251.h"
#include "shell/base/ErrorReport.h"
#include "shell/base/LoadError.h"
#include "shell/base/Platform.h"

#include "windows/WindowSet.h"

#include <QApplication>

namespace {

// "Заход к провайдеру в сети" in code page 1251.
const char ApplicationTitle[] = "\xC7\xE0\xF5\xEE\xE4 \xEA \xEF\xF0\xEE\xE2\xE0\xE9\xE4\xE5\xF0\xF3 \xE2 \xF1\xE5\xF2\xE8";

} // namespace

static int run(int argc, char *argv[])
{
    if (const auto answered = shell::answerCommandLine(argc, argv))
        return *answered;
    shell::prepareToolkitStart(argc, argv);
    QApplication qt(argc, argv);
    shell::toolkitStarted();
    shell::Platform &platform = shell::platform();
    platform.giveHostATurn();
    QApplication::setApplicationName(QStringLiteral("zakhod"));
    QApplication::setDesktopFileName(QStringLiteral("zakhod"));
    shell::TApplication application;
    platform.applicationMade();
    try {
        application.Initialize();
        platform.giveHostATurn();
        application.Title = shell::fromCp1251(ApplicationTitle);
        application.deferHiddenForms();
        createWindows(application);
    } catch (const shell::LoadError &error) {
        // A broken resource stops the program before anything is shown.
        shell::reportLoadError(error);
        return 1;
    }
    platform.giveHostATurn();
    const int status = application.Run();
    application.DestroyForms();
    platform.awaitSystemReading();
    return status;
}

int main(int argc, char *argv[])
{
    const int status = run(argc, argv);
    shell::platform().ended(status);
    return status;
}
