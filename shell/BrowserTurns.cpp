#include "BrowserTurns.h"

#include <QtGlobal>

#ifdef Q_OS_WASM
#include <emscripten.h>
#endif

namespace shell {

void giveBrowserATurn()
{
#ifdef Q_OS_WASM
    // The program's stack waits meanwhile, as a modal window's loop does.
    emscripten_sleep(0);
#endif
}

} // namespace shell
