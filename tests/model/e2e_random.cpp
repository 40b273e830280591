// Random user actions against the real executable on an X server with a
// window manager, through real input (xdotool), compared with the reference
// model: the program's mapped windows with their titles and stacking, its
// pop-up menus, whether it runs and how it ended, and the status lines.
//
// Usage: model_e2e PROGRAM FORMS_DIR SEED ACTIONS
// (DISPLAY must name a display with a window manager running.)

#include "Model.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's event names would shadow the model's action names.
#undef KeyPress
#undef None

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using model::Action;
using model::Key;

namespace {

Display *display = nullptr;
pid_t program = 0;
int exitStatus = -1;
// The seed and the actions sent since the program last started, for the
// report of a failure.
std::string seedText;
std::vector<std::string> actionLog;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A program run under a slow tool gets PATIENCE times as long, as in the
// shell tests.
int patience()
{
    static const int factor = [] {
        const char *value = std::getenv("PATIENCE");
        return value && std::atoi(value) > 0 ? std::atoi(value) : 1;
    }();
    return factor;
}

// Polls a condition until it holds, for up to `ms` milliseconds (times
// PATIENCE); false if it never did.
bool waitFor(const std::function<bool()> &condition, int ms = 2000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms * patience());
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        sleepMs(20);
    }
    return true;
}

// Polls a condition for `ms` milliseconds (times PATIENCE); false at the
// first moment it does not hold. For what must not happen, which no single
// look after a pause can rule out.
bool holdsFor(const std::function<bool()> &condition, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms * patience());
    do {
        if (!condition())
            return false;
        sleepMs(20);
    } while (std::chrono::steady_clock::now() < end);
    return condition();
}

[[noreturn]] void die(const std::string &message)
{
    std::string actions;
    for (const auto &line : actionLog)
        actions += line + "\n";
    std::fprintf(stderr, "FAIL: %s\nactions since the program started (seed %s):\n%s", message.c_str(),
                 seedText.c_str(), actions.empty() ? "none\n" : actions.c_str());
    if (program > 0)
        kill(program, SIGKILL);
    std::exit(1);
}

// A window listed a moment ago may be gone by the time it is asked about:
// the window manager's lists lag behind the program's own destroying. Such a
// call then simply reports failure; any other error is a fault of this driver.
int windowGone(Display *d, XErrorEvent *e)
{
    if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch)
        return 0;
    char text[256];
    XGetErrorText(d, e->error_code, text, sizeof text);
    die("X error " + std::string(text) + " in request " + std::to_string(e->request_code));
}

void xdotool(const std::string &arguments)
{
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        die("xdotool " + arguments + " failed");
}

// Component places from the window descriptions: Left, Top, Width, Height.
struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
};
std::map<std::string, std::map<std::string, Rect>> places;
std::map<std::string, std::pair<int, int>> clientSizes;

void readDescriptions(const std::string &folder)
{
    for (int unit = 1; unit <= 11; ++unit) {
        std::ifstream in(folder + "/Unit" + std::to_string(unit) + ".form");
        std::string line, window, current;
        const std::regex object(R"(^\s*object (\w+): (\w+))");
        const std::regex number(R"(^\s*(Left|Top|Width|Height|ClientWidth|ClientHeight) = (-?\d+))");
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, object)) {
                current = m[1];
                if (window.empty())
                    window = current;
            } else if (std::regex_search(line, m, number)) {
                const int v = std::stoi(m[2]);
                const std::string key = m[1];
                if (key == "ClientWidth")
                    clientSizes[window].first = v;
                else if (key == "ClientHeight")
                    clientSizes[window].second = v;
                else if (current != window) {
                    Rect &r = places[window][current];
                    (key == "Left" ? r.x : key == "Top" ? r.y : key == "Width" ? r.w : r.h) = v;
                }
            }
        }
    }
}

Atom atom(const char *name)
{
    return XInternAtom(display, name, False);
}

std::vector<unsigned long> cardinals(Window w, const char *property, Atom type)
{
    Atom actual;
    int format;
    unsigned long count = 0, after;
    unsigned char *data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display, w, atom(property), 0, 4096, False, type, &actual, &format, &count, &after, &data)
            == Success
        && data && format == 32) {
        auto *values = reinterpret_cast<unsigned long *>(data);
        out.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return out;
}

std::string title(Window w)
{
    Atom actual;
    int format;
    unsigned long count = 0, after;
    unsigned char *data = nullptr;
    std::string out;
    if (XGetWindowProperty(display, w, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &actual, &format,
                           &count, &after, &data)
            == Success
        && data)
        out.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    return out;
}

bool viewable(Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
}

bool ours(Window w)
{
    const auto pid = cardinals(w, "_NET_WM_PID", XA_CARDINAL);
    return !pid.empty() && pid_t(pid[0]) == program;
}

// The program's mapped, managed windows from bottom to top.
std::vector<Window> mappedWindows()
{
    std::vector<Window> out;
    for (unsigned long w : cardinals(DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
        if (ours(w) && viewable(w))
            out.push_back(w);
    return out;
}

// Pop-up menus and drop-downs of the program on screen.
int popupsShown()
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    int shown = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect && a.map_state == IsViewable
                && ours(children[i]))
                ++shown;
        }
    }
    if (children)
        XFree(children);
    return shown;
}

Rect clientRect(Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, w, &a))
        return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

std::vector<unsigned long> frameExtents(Window w)
{
    auto e = cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (e.size() != 4)
        e = {0, 0, 0, 0};
    return e;  // left, right, top, bottom
}

Window activeWindow()
{
    const auto a = cardinals(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return a.empty() ? 0 : Window(a[0]);
}

int darkPixels(Window w, int x, int y, int width, int height)
{
    XImage *image = XGetImage(display, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int dark = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            if (r + g + b < 3 * 128)
                ++dark;
        }
    XDestroyImage(image);
    return dark;
}

bool alive()
{
    if (program <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(program, &status, WNOHANG);
    if (r == program) {
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        program = 0;
        return false;
    }
    return true;
}

void startProgram(const std::string &path)
{
    program = fork();
    if (program == 0) {
        execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    exitStatus = -1;
    for (int i = 0; i < 200; ++i) {
        if (mappedWindows().size() == 1)
            return;
        sleepMs(50);
    }
    die("the dial-up window did not appear");
}

// What can be seen of the program.
struct Seen
{
    bool running = true;
    int exitStatus = -1;
    std::vector<std::string> titles;
    int popups = 0;
    int status1 = -1, status2 = -1;  // dark pixels of the two status rows, with the main window alone
};

Seen look()
{
    Seen s;
    XSync(display, False);
    s.running = alive();
    s.exitStatus = exitStatus;
    if (!s.running)
        return s;
    const auto windows = mappedWindows();
    for (Window w : windows)
        s.titles.push_back(title(w));
    s.popups = popupsShown();
    if (windows.size() == 1) {
        s.status1 = darkPixels(windows[0], 16, 232, 290, 13);
        s.status2 = darkPixels(windows[0], 16, 248, 290, 13);
    }
    return s;
}

std::string describe(const std::vector<std::string> &titles)
{
    std::string s;
    for (const auto &t : titles)
        s += (s.empty() ? "" : " | ") + t;
    return "[" + s + "]";
}

// The difference between what the model says and what is seen, or empty.
std::string compare(const model::Model &m, const Seen &s)
{
    if (m.ended())
        return s.running ? "the program should have ended" : s.exitStatus != 0 ? "exit status " + std::to_string(s.exitStatus) : "";
    if (!s.running)
        return "the program ended (status " + std::to_string(s.exitStatus) + ")";
    std::vector<std::string> expected;
    for (const auto &w : m.stack())
        expected.push_back(model::Model::title(w));
    if (expected != s.titles)
        return "windows: model " + describe(expected) + ", program " + describe(s.titles);
    if (s.popups)
        return "a pop-up is still on screen";
    if (expected.size() == 1) {
        const auto o = m.observe();
        const bool first = o.label7 || o.label8, second = o.label9;
        if ((s.status1 > 40) != first || (s.status2 > 40) != second)
            return "status lines: model " + std::to_string(first) + std::to_string(second) + ", program "
                 + std::to_string(s.status1) + "/" + std::to_string(s.status2) + " dark pixels";
    }
    return {};
}

// Waits until the program shows what the model says, and it stays so.
std::string settle(const model::Model &m)
{
    std::string d;
    for (int i = 0; i < 60; ++i) {
        sleepMs(i == 0 ? 60 : 50);
        d = compare(m, look());
        if (d.empty()) {
            sleepMs(60);
            d = compare(m, look());
            if (d.empty())
                return d;
        }
    }
    return d;
}

const char *keyName(const Action &a)
{
    static char letter[2];
    switch (a.key) {
    case Key::Tab: return "Tab";
    case Key::Backtab: return "shift+Tab";
    case Key::Enter: return "Return";
    case Key::Space: return "space";
    case Key::Escape: return "Escape";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::Letter: letter[0] = a.letter; letter[1] = 0; return letter;
    }
    return "Escape";
}

bool waitActive(Window w)
{
    return waitFor([w] { return activeWindow() == w; });
}

// Once the drop-down list the model expects is open, moves from the entry
// `current` to `choice` and takes it (or closes the list for -1). Returns
// what went wrong, or nothing.
std::string pickInDropDown(int choice, int current)
{
    if (!waitFor([] { return popupsShown() > 0; }))
        return "the drop-down list did not open";
    if (choice < 0) {
        xdotool("key Escape");
        return {};
    }
    for (; current < choice; ++current)
        xdotool("key Down");
    for (; current > choice; --current)
        xdotool("key Up");
    xdotool("key Return");
    return {};
}

// Whether a screen point lies on a window stacked above the one at `index`,
// so that a click there would not reach it.
bool covered(const std::vector<Window> &windows, size_t index, int px, int py)
{
    for (size_t i = index + 1; i < windows.size(); ++i) {
        const Rect c = clientRect(windows[i]);
        const auto e = frameExtents(windows[i]);
        if (px >= c.x - int(e[0]) && px < c.x + c.w + int(e[1]) && py >= c.y - int(e[2]) && py < c.y + c.h + int(e[3]))
            return true;
    }
    return false;
}

} // namespace

int run(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PROGRAM FORMS_DIR SEED ACTIONS\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    readDescriptions(argv[2]);
    std::mt19937_64 rng(std::stoull(argv[3]));
    const long budget = std::stol(argv[4]);
    display = XOpenDisplay(nullptr);
    if (!display)
        die("no display");
    XSetErrorHandler(windowGone);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](size_t n) { return int(rng() % n); };

    long made = 0, programs = 0;
    seedText = argv[3];
    while (made < budget) {
        actionLog.clear();
        startProgram(path);
        ++programs;
        model::Model m;
        bool focused = true;
        if (const std::string d = settle(m); !d.empty())
            die("at start: " + d);
        while (made < budget && !m.ended()) {
            const auto windows = mappedWindows();
            const auto &stack = m.stack();
            // They were alike when the last action had settled; the program
            // changed its windows on its own since.
            if (windows.size() != stack.size()) {
                std::vector<std::string> titles, expected;
                for (Window w : windows)
                    titles.push_back(title(w));
                for (const auto &w : stack)
                    expected.push_back(model::Model::title(w));
                die("the windows changed after they had settled: model " + describe(expected) + ", program "
                    + describe(titles));
            }
            Action a;
            const size_t index = unit(rng) < 0.7 ? stack.size() - 1 : size_t(pick(stack.size()));
            a.window = stack[index];
            const Window xw = windows.at(index);
            const Rect client = clientRect(xw);
            const double r = unit(rng);
            std::string note;
            if (r < 0.5) {
                a.type = r < 0.38 ? Action::LeftClick : Action::RightClick;
                const auto &components = places[a.window];
                std::vector<std::string> names;
                for (const auto &[name, place] : components)
                    if (place.w > 0 && place.h > 0 && !(name.rfind("Label", 0) == 0 && a.window == "Form2"
                                                        && (name == "Label7" || name == "Label8" || name == "Label9")))
                        names.push_back(name);
                if (!names.empty() && unit(rng) < 0.9)
                    a.target = names[size_t(pick(names.size()))];
                a.choice = a.type == Action::RightClick ? pick(model::Model::menuEntries(a.window).size() + 1) - 1
                                                       : pick(6) - 1;
                int x, y;
                if (a.target.empty()) {
                    // A spot of the window's own background, if it has one.
                    x = 310;
                    y = 140;
                    if (a.window != "Form2")
                        a.target = names.empty() ? "" : names.front();
                }
                if (!a.target.empty()) {
                    const Rect p = components.at(a.target);
                    // Fields are clicked at their far end, so the caret goes to the end.
                    const bool field = model::Model::kindOf(a.window, a.target) == model::Kind::Edit;
                    a.atEnd = true;
                    x = field ? p.x + p.w - 4 : p.x + int((0.3 + 0.4 * unit(rng)) * p.w);
                    y = p.y + int((0.3 + 0.4 * unit(rng)) * p.h);
                }
                if (covered(windows, index, client.x + x, client.y + y))
                    continue;  // a window above would take the click
                // Buttons, fields, boxes and the list lie above labels and
                // pictures: a click meant for these must miss them.
                bool onControl = false;
                for (const auto &[name, p] : components)
                    for (const char *prefix : {"Button", "Edit", "CheckBox", "RadioButton", "FilterComboBox"})
                        if (name != a.target && name.rfind(prefix, 0) == 0 && x >= p.x && x < p.x + p.w && y >= p.y
                            && y < p.y + p.h)
                            onControl = true;
                if (onControl)
                    continue;
                const int listBefore = m.observe().listIndex;
                m.apply(a);
                const auto popup = m.expectedPopup();
                xdotool("mousemove " + std::to_string(client.x + x) + " " + std::to_string(client.y + y) + " click "
                        + (a.type == Action::LeftClick ? "1" : "3"));
                focused = true;
                if (popup == model::Model::Popup::DropDown) {
                    note = pickInDropDown(a.choice, listBefore);
                } else if (a.type == Action::RightClick) {
                    // A menu opens within moments; that none opens is
                    // watched for as long as one would take to open.
                    const bool expected = popup != model::Model::Popup::None;
                    const bool asModel = expected ? waitFor([] { return popupsShown() > 0; })
                                                  : holdsFor([] { return popupsShown() == 0; }, 150);
                    const int shown = popupsShown();
                    if (!asModel)
                        note = std::string("pop-up after the right click: model ") + (expected ? "one" : "none")
                             + ", program " + std::to_string(shown);
                    if (popup == model::Model::Popup::WindowMenu && a.choice >= 0
                        && model::Model::menuEntries(a.window)[size_t(a.choice)] != "-") {
                        int downs = 0;
                        for (int i = 0; i <= a.choice; ++i)
                            downs += model::Model::menuEntries(a.window)[size_t(i)] != "-";
                        for (int i = 0; i < downs; ++i)
                            xdotool("key Down");
                        xdotool("key Return");
                    } else if (shown) {
                        xdotool("key Escape");
                    }
                }
            } else if (r < 0.85 && focused) {
                a.type = Action::KeyPress;
                static const Key keys[] = {Key::Tab,  Key::Backtab, Key::Enter, Key::Space, Key::Escape,
                                           Key::Left, Key::Right,   Key::Up,    Key::Down,  Key::Letter};
                a.key = keys[pick(std::size(keys))];
                a.letter = "aqzx"[pick(4)];
                a.window = m.top();
                const std::string focus = m.focusOf(a.window);
                const auto kind = model::Model::kindOf(a.window, focus);
                if ((a.key == Key::Left || a.key == Key::Right || a.key == Key::Up || a.key == Key::Down)
                    && kind != model::Kind::Edit && kind != model::Kind::List && kind != model::Kind::Radio)
                    a.key = Key::Escape;
                a.choice = pick(6) - 1;
                const Window top = windows.back();
                if (!waitActive(top))
                    die("the top window '" + model::Model::title(a.window) + "' did not become active");
                const int listBefore = m.observe().listIndex;
                m.apply(a);
                xdotool(std::string("key ") + keyName(a));
                if (m.expectedPopup() == model::Model::Popup::DropDown)
                    note = pickInDropDown(a.choice, listBefore);
            } else if (r < 0.92) {
                a.type = Action::CloseBox;
                const auto e = frameExtents(xw);
                const int bx = client.x + client.w + int(e[1]) - 9, by = client.y - int(e[2]) / 2 - 1;
                const bool box = model::Model::hasCloseBox(a.window) && unit(rng) < 0.5 && e[2] > 0;
                if (box && covered(windows, index, bx, by))
                    continue;
                m.apply(a);
                if (box) {
                    // The close box openbox draws at the right of the title bar.
                    xdotool("mousemove " + std::to_string(bx) + " " + std::to_string(by) + " click 1");
                    note = "(frame's close box)";
                    focused = true;
                } else {
                    // What a task bar sends: the window manager then asks the program to close it.
                    XEvent ev{};
                    ev.xclient.type = ClientMessage;
                    ev.xclient.window = xw;
                    ev.xclient.message_type = atom("_NET_CLOSE_WINDOW");
                    ev.xclient.format = 32;
                    ev.xclient.data.l[0] = CurrentTime;
                    ev.xclient.data.l[1] = 2;
                    XSendEvent(display, DefaultRootWindow(display), False,
                               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
                    XFlush(display);
                    note = "(task bar close)";
                }
            } else if (r < 0.97) {
                a.type = Action::Move;
                const auto e = frameExtents(xw);
                if (e[2] == 0)
                    continue;  // a frameless window has no title bar to drag
                a.dx = pick(121) - 60;
                a.dy = pick(121) - 60;
                int toX = std::clamp(client.x + a.dx, 20, 1000 - client.w);
                int toY = std::clamp(client.y + a.dy, 40, 740 - client.h);
                a.dx = toX - client.x;
                a.dy = toY - client.y;
                const int gx = client.x + 40, gy = client.y - int(e[2]) / 2;
                if (covered(windows, index, gx, gy))
                    continue;
                m.apply(a);
                xdotool("mousemove " + std::to_string(gx) + " " + std::to_string(gy) + " mousedown 1");
                sleepMs(50);
                xdotool("mousemove " + std::to_string(gx + a.dx / 2) + " " + std::to_string(gy + a.dy / 2));
                sleepMs(30);
                xdotool("mousemove " + std::to_string(gx + a.dx) + " " + std::to_string(gy + a.dy) + " mouseup 1");
                focused = true;
            } else {
                a.type = Action::ClickOutside;
                m.apply(a);
                // A spot of the desktop no window of the program covers.
                bool clicked = false;
                for (const auto &[px, py] : std::vector<std::pair<int, int>>{{3, 765}, {1020, 765}, {3, 3}, {1020, 3}}) {
                    bool covered = false;
                    for (Window w : windows) {
                        const Rect c = clientRect(w);
                        const auto e = frameExtents(w);
                        if (px >= c.x - int(e[0]) && px < c.x + c.w + int(e[1]) && py >= c.y - int(e[2])
                            && py < c.y + c.h + int(e[3]))
                            covered = true;
                    }
                    if (!covered) {
                        xdotool("mousemove " + std::to_string(px) + " " + std::to_string(py) + " click 1");
                        clicked = true;
                        break;
                    }
                }
                focused = !clicked && focused;
            }
            ++made;
            actionLog.push_back(a.text() + (note.empty() || note[0] == '(' ? " " + note : ""));
            if (!note.empty() && note[0] != '(')
                die(note);
            if (const std::string d = settle(m); !d.empty())
                die(d);
        }
        // Ended as the session ends it, so that no window of this run is
        // still on screen when the next one starts.
        if (alive()) {
            actionLog.push_back("SIGTERM");
            kill(program, SIGTERM);
            if (!waitFor([] { return !alive(); }, 5000))
                die("the program did not end within 5 s of SIGTERM");
            if (exitStatus != 0)
                die("the program ended with status " + std::to_string(exitStatus) + " after SIGTERM");
        }
    }
    std::printf("%ld actions on %ld program starts: no difference\n", made, programs);
    XCloseDisplay(display);
    return 0;
}

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        die(std::string("the driver failed: ") + error.what());
    }
}
