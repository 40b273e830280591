// Prints, in the order the X server reports them, each of the given windows
// as it is unmapped or destroyed: "unmap 0x..." or "destroy 0x...". It
// prints "ready" once it watches them all and ends when every window is
// gone, or after 20 seconds.
// Usage: watch_unmaps WINDOW_ID...   (DISPLAY must be set)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <unistd.h>

namespace {

// A window gone before it is watched has missed its going: it is named, and
// the watcher ends with status 2 before it says "ready".
int onError(Display *, XErrorEvent *error)
{
    std::fprintf(stderr, "watch_unmaps: window 0x%lx cannot be watched (X error %d)\n", error->resourceid,
                 int(error->error_code));
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "watch_unmaps: no display\n");
        return 2;
    }
    XSetErrorHandler(onError);
    std::set<Window> watched;
    for (int i = 1; i < argc; ++i) {
        const Window window = std::strtoul(argv[i], nullptr, 0);
        XSelectInput(display, window, StructureNotifyMask);
        watched.insert(window);
    }
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    alarm(20);
    while (!watched.empty()) {
        XEvent event;
        XNextEvent(display, &event);
        const char *what = event.type == UnmapNotify ? "unmap" : event.type == DestroyNotify ? "destroy" : nullptr;
        const Window window = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
        if (what && watched.erase(window)) {
            std::printf("%s 0x%lx\n", what, window);
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
