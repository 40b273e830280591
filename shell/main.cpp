#include "Application.h"
#include "BrowserTurns.h"
#include "CodePage1251.h"
#include "CommandLine.h"
#include "Description.h"
#include "DisplayStart.h"
#include "EndSignals.h"
#include "ErrorReport.h"
#include "Fonts.h"
#include "FrameAnswer.h"
#include "LostKeyReleases.h"
#include "PageDesktop.h"
#include "PageWindows.h"

#include "windows/WindowSet.h"

#include <QApplication>

#ifdef Q_OS_WASM
#include <emscripten.h>
#endif

namespace {

// "Заход к провайдеру в сети" in code page 1251.
const char ApplicationTitle[] = "\xC7\xE0\xF5\xEE\xE4 \xEA \xEF\xF0\xEE\xE2\xE0\xE9\xE4\xE5\xF0\xF3 \xE2 \xF1\xE5\xF2\xE8";

} // namespace

static int run(int argc, char *argv[])
{
    if (const auto answered = shell::answerCommandLine(argc, argv))
        return *answered;
    shell::chooseFontEngine();
    shell::watchPlatformStart(argc, argv);
    QApplication qt(argc, argv);
    shell::platformStarted();
    shell::giveBrowserATurn();
    QApplication::setApplicationName(QStringLiteral("zakhod"));
    QApplication::setDesktopFileName(QStringLiteral("zakhod"));
    shell::TApplication application;
    shell::endOnSignals();
    shell::mendLostKeyReleases();
    shell::offerWindowListToPage();
    shell::followPageResizes();
    try {
        application.Initialize();
        shell::giveBrowserATurn();
        application.Title = shell::fromCp1251(ApplicationTitle);
        application.deferHiddenForms();
        createWindows(application);
    } catch (const shell::LoadError &error) {
        // A broken resource stops the program before anything is shown.
        shell::reportLoadError(error);
        return 1;
    }
    shell::giveBrowserATurn();
    const int status = application.Run();
    application.DestroyForms();
    shell::awaitCompositorReading();
    return status;
}

int main(int argc, char *argv[])
{
    const int status = run(argc, argv);
#ifdef Q_OS_WASM
    // In a web page the program's end is the page's to show: its windows
    // are gone and nothing of it runs any more, but the page stays. (Ending
    // the runtime instead would throw its exit out of the browser callback
    // that last woke the program, as an uncaught error.)
    EM_ASM({ if (Module.zakhodEnded) Module.zakhodEnded($0); }, status);
#endif
    return status;
}
