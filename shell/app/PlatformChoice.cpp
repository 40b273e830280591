#include "shell/app/PlatformChoice.h"

#include "shell/base/Platform.h"

// The build adds a system's folder, and says so here, only where it builds.
#ifdef ZAKHOD_PLATFORM_UNIX
#include "shell/platform/unix/DisplayStart.h"
#include "shell/platform/unix/UnixDesktop.h"
#endif
#ifdef ZAKHOD_PLATFORM_X11
#include "shell/platform/x11/X11Platform.h"
#endif
#ifdef ZAKHOD_PLATFORM_WAYLAND
#include "shell/platform/wayland/WaylandPlatform.h"
#endif
#ifdef ZAKHOD_PLATFORM_WEB
#include "shell/platform/web/WebPlatform.h"
#endif
#ifdef ZAKHOD_PLATFORM_WINDOWS
#include "shell/platform/windows/WindowsPlatform.h"
#endif

#include <QGuiApplication>

#include <memory>

namespace shell {

namespace {

// On a Unix desktop the toolkit has started on X11 or on native Wayland,
// whichever answered (the program falls back from one to the other), or on
// a platform without windows of its own, as the tests run on.
std::unique_ptr<Platform> chosen()
{
#ifdef ZAKHOD_PLATFORM_X11
    if (xcb_connection_t *c = x11::connection())
        return std::make_unique<X11Platform>(c);
#endif
#ifdef ZAKHOD_PLATFORM_WAYLAND
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandPlatform>();
#endif
#ifdef ZAKHOD_PLATFORM_UNIX
    return std::make_unique<UnixDesktop>();
#elif defined(ZAKHOD_PLATFORM_WEB)
    return std::make_unique<WebPlatform>();
#elif defined(ZAKHOD_PLATFORM_WINDOWS)
    return std::make_unique<WindowsPlatform>();
#else
    return std::make_unique<Platform>();
#endif
}

} // namespace

Platform &platform()
{
    static std::unique_ptr<Platform> made;
    if (!made) {
        static Platform beforeStart;
        if (!qGuiApp)
            return beforeStart;
        made = chosen();
    }
    return *made;
}

void prepareToolkitStart([[maybe_unused]] int argc, [[maybe_unused]] char **argv)
{
#ifdef ZAKHOD_PLATFORM_UNIX
    watchPlatformStart(argc, argv);
#endif
#ifdef ZAKHOD_PLATFORM_WINDOWS
    chooseFontEngine();
#endif
}

void toolkitStarted()
{
#ifdef ZAKHOD_PLATFORM_UNIX
    platformStarted();
#endif
}

} // namespace shell
