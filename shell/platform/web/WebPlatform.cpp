#include "shell/platform/web/WebPlatform.h"

#include "shell/platform/web/PageDesktop.h"
#include "shell/platform/web/PageWindows.h"

#include <QEventLoop>
#include <QWidget>
#include <QWindow>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>

namespace shell {

void WebPlatform::applicationMade()
{
    offerWindowListToPage();
    followPageResizes();
}

void WebPlatform::runMainLoop()
{
    // The toolkit's main loop gives control back to the browser and never
    // returns, so nothing after it would run when the program ends. The
    // main loop waits for the browser as the modal windows' loops do, and
    // returns on QCoreApplication::exit().
    QEventLoop().exec();
}

void WebPlatform::giveHostATurn()
{
    // While the program works the page can draw nothing and answer no
    // touch. The program's stack waits meanwhile, as a modal window's loop
    // does.
    emscripten_sleep(0);
}

void WebPlatform::afterHostFrame(std::function<void()> then)
{
    emscripten_request_animation_frame(
        [](double, void *data) -> EM_BOOL {
            const std::unique_ptr<std::function<void()>> then(static_cast<std::function<void()> *>(data));
            (*then)();
            return EM_FALSE;
        },
        new std::function<void()>(std::move(then)));
}

void WebPlatform::ended(int status)
{
    // The program's end is the page's to show: its windows are gone and
    // nothing of it runs any more, but the page stays. (Ending the runtime
    // instead would throw its exit out of the browser callback that last
    // woke the program, as an uncaught error.)
    EM_ASM({ if (Module.zakhodEnded) Module.zakhodEnded($0); }, status);
}

std::optional<QMargins> WebPlatform::frameEstimate(QWidget *window)
{
    // The toolkit draws the frames itself and knows them before the window
    // is shown.
    if (const QWindow *handle = window->windowHandle())
        return handle->frameMargins();
    return QMargins();
}

void WebPlatform::show(QWidget *window)
{
    // The browser's platform would fill the page with a window that is not
    // a dialog; every window keeps its own size, as on a desktop.
    window->showNormal();
}

} // namespace shell
