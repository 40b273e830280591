// Follows every window the window manager manages, from the moment it first
// stands on screen in its frame until it goes, as the X server reports it:
//   shown 0x... "TITLE" client X,Y frame X,Y WxH
//   moved 0x... "TITLE" client X,Y frame X,Y WxH -> client X,Y frame X,Y WxH ...
//   hidden 0x... "TITLE"
// A "moved" line lists every place the window has stood since it was shown.
// It prints "ready" once it watches, and "mark N" when the root window's
// WATCH_MARK property is set to N, after everything the X server reported
// before it. It runs until the display goes away.
// Usage: watch_moves   (DISPLAY must be set; start it before the program)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

Display *display;
Window root;

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0, border = 0;
};

// A child of the root window: a frame, or a window no one has framed.
struct TopLevel
{
    Rect rect;
    bool mapped = false;
};

// A window some client created on the root window, which the window manager
// may frame and manage.
struct Candidate
{
    int width = 0, height = 0;
    bool mapped = false;
    Window top = None;  // its child of the root window
    bool shown = false;
    std::string title;
    std::vector<std::string> seen;
};

std::map<Window, TopLevel> tops;
std::map<Window, Candidate> candidates;

int ignoreErrors(Display *, XErrorEvent *)
{
    // Windows come and go while they are looked at.
    return 0;
}

int displayGone(Display *)
{
    std::exit(0);
}

Window topOf(Window window)
{
    for (;;) {
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return window;
        window = parent;
    }
}

bool managed(Window window)
{
    static const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count,
                                          &after, &data) == Success
                    && type == wmState && count > 0;
    if (data)
        XFree(data);
    return found;
}

std::string title(Window window)
{
    static const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string result;
    if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data)
        result.assign(reinterpret_cast<const char *>(data), count);
    if (data)
        XFree(data);
    return result;
}

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string id(Window window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

// Where a candidate stands now, or nothing while it is not on screen: it,
// its frame and every window between them mapped, and the frame large
// enough to hold it (some window managers map a frame of one pixel before
// they size and place it).
bool place(Window window, const Candidate &candidate, std::string &where)
{
    if (!candidate.mapped || candidate.top == None)
        return false;
    const auto top = tops.find(candidate.top);
    if (top == tops.end() || !top->second.mapped)
        return false;
    const Rect &frame = top->second.rect;
    if (frame.width < candidate.width || frame.height < candidate.height)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    int x = 0, y = 0;
    Window child = None;
    if (window != candidate.top && !XTranslateCoordinates(display, window, candidate.top, 0, 0, &x, &y, &child))
        return false;
    char text[160];
    std::snprintf(text, sizeof text, "client %d,%d frame %d,%d %dx%d", frame.x + frame.border + x,
                  frame.y + frame.border + y, frame.x, frame.y, frame.width + 2 * frame.border,
                  frame.height + 2 * frame.border);
    where = text;
    return true;
}

void review()
{
    for (auto &[window, candidate] : candidates) {
        std::string where;
        if (!place(window, candidate, where)) {
            if (candidate.shown)
                say("hidden " + id(window) + " \"" + candidate.title + "\"");
            candidate.shown = false;
            candidate.seen.clear();
            continue;
        }
        if (!candidate.shown) {
            if (!managed(window))
                continue;
            candidate.shown = true;
            candidate.title = title(window);
            candidate.seen = {where};
            say("shown " + id(window) + " \"" + candidate.title + "\" " + where);
        } else if (where != candidate.seen.back()) {
            candidate.seen.push_back(where);
            std::string line = "moved " + id(window) + " \"" + candidate.title + "\" " + candidate.seen.front();
            for (size_t i = 1; i < candidate.seen.size(); ++i)
                line += " -> " + candidate.seen[i];
            say(line);
        }
    }
}

void becomeTop(Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    tops[window] = {{attributes.x, attributes.y, attributes.width, attributes.height, attributes.border_width},
                    attributes.map_state != IsUnmapped};
}

} // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "watch_moves: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    XSetIOErrorHandler(displayGone);
    root = DefaultRootWindow(display);
    const Atom mark = XInternAtom(display, "WATCH_MARK", False);
    XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask);
    XSync(display, False);
    say("ready");
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case CreateNotify: {
            const XCreateWindowEvent &e = event.xcreatewindow;
            if (e.parent != root)
                break;
            tops[e.window] = {{e.x, e.y, e.width, e.height, e.border_width}, false};
            if (!e.override_redirect) {
                candidates[e.window] = {e.width, e.height, false, e.window, false, {}, {}};
                XSelectInput(display, e.window, StructureNotifyMask);
            }
            break;
        }
        case ConfigureNotify: {
            const XConfigureEvent &e = event.xconfigure;
            if (e.send_event)
                break;  // the window manager's copy for the client, in root coordinates
            if (e.event == root) {
                if (const auto top = tops.find(e.window); top != tops.end())
                    top->second.rect = {e.x, e.y, e.width, e.height, e.border_width};
            } else if (const auto candidate = candidates.find(e.window); candidate != candidates.end()) {
                candidate->second.width = e.width;
                candidate->second.height = e.height;
            }
            break;
        }
        case MapNotify:
        case UnmapNotify: {
            const bool mapped = event.type == MapNotify;
            const Window window = mapped ? event.xmap.window : event.xunmap.window;
            const Window to = mapped ? event.xmap.event : event.xunmap.event;
            if (to == root) {
                if (const auto top = tops.find(window); top != tops.end())
                    top->second.mapped = mapped;
            } else if (const auto candidate = candidates.find(window); candidate != candidates.end()) {
                candidate->second.mapped = mapped;
            }
            break;
        }
        case ReparentNotify: {
            const XReparentEvent &e = event.xreparent;
            if (e.event == root) {
                if (e.parent == root)
                    becomeTop(e.window);
                else
                    tops.erase(e.window);
            } else if (const auto candidate = candidates.find(e.window); candidate != candidates.end()) {
                candidate->second.top = e.parent == root ? e.window : topOf(e.window);
            }
            break;
        }
        case DestroyNotify: {
            const Window window = event.xdestroywindow.window;
            if (const auto candidate = candidates.find(window); candidate != candidates.end()) {
                if (candidate->second.shown)
                    say("hidden " + id(window) + " \"" + candidate->second.title + "\"");
                candidates.erase(candidate);
            }
            tops.erase(window);
            break;
        }
        case PropertyNotify:
            if (event.xproperty.window == root && event.xproperty.atom == mark
                && event.xproperty.state == PropertyNewValue) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char *data = nullptr;
                if (XGetWindowProperty(display, root, mark, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                       &after, &data)
                        == Success
                    && count == 1)
                    say("mark " + std::to_string(*reinterpret_cast<const long *>(data)));
                if (data)
                    XFree(data);
            }
            continue;
        default:
            continue;
        }
        review();
    }
}
