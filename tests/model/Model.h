#pragma once

// A reference model of the program's windows, written from the behaviour
// description alone. It knows nothing of the program's code: it is plain
// C++ over window and component names, and predicts what a user sees after
// each action.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace model {

enum class Kind { Decoration, Label, Picture, Button, Edit, CheckBox, Radio, List };

enum class Key { Tab, Backtab, Enter, Space, Escape, Left, Right, Up, Down, Letter };

struct Action
{
    enum Type { LeftClick, RightClick, KeyPress, CloseBox, Move, ClickOutside };
    Type type = LeftClick;
    std::string window;   // the window clicked, closed or moved
    std::string target;   // a component name; empty for the window's empty client area
    Key key = Key::Tab;
    char letter = 'a';
    // A left click or Space on the list opens its drop-down: the entry then
    // picked with the arrows and Enter, or -1 for Esc. A right click that
    // opens a context menu: the entry clicked (a separator does nothing,
    // then Esc), or -1 for Esc.
    int choice = -1;
    bool atEnd = true;     // a click in a field puts the caret at its end or its start
    double fx = 0.5, fy = 0.5;  // where in the target, as fractions of its size
    int dx = 0, dy = 0;    // how far a window is dragged

    std::string text() const;
    static bool parse(const std::string &line, Action &out);
};

// Everything compared between the model and the program after an action.
struct Observation
{
    std::vector<std::string> stack;    // windows on screen, bottom to top
    std::set<std::string> pending;     // marked closed, still on screen
    std::set<std::string> disabled;
    std::set<std::string> modal;
    bool label7 = false, label8 = false, label9 = false;
    bool check1 = false, check2 = true;
    int radio = 0;                     // the checked option of Form6, 1-8, or 0
    int listIndex = 0;
    std::string edit1, edit2;
    int caret1 = 0, caret2 = 0;
    std::string focus;                 // the focused component of the top window, or empty
    bool ended = false;

    // The first field that differs, described; empty when equal.
    std::string difference(const Observation &program) const;
};

class Model
{
public:
    Model();

    // What kind of component a name is in a window; names the description
    // does not give (frames, strips, progress bars) are decoration.
    static Kind kindOf(const std::string &window, const std::string &component);
    static std::string title(const std::string &window);
    static bool hasCloseBox(const std::string &window);
    static const std::vector<std::string> &menuEntries(const std::string &window);  // "-" for a separator
    static bool menuOver(const std::string &window, const std::string &component);
    static const std::vector<std::string> &allWindows();

    // Whether the action can be made at all: its window is on screen.
    bool applicable(const Action &action) const;
    // Applies one user action and everything it sets off.
    void apply(const Action &action);

    Observation observe() const;
    bool onScreen(const std::string &window) const;
    std::string top() const { return m_stack.empty() ? std::string() : m_stack.back(); }
    const std::vector<std::string> &stack() const { return m_stack; }
    bool ended() const { return m_ended; }
    bool refused() const { return m_refused; }
    // What the last action showed in passing: the window's own context
    // menu, a field's edit menu, the list's drop-down, or nothing.
    enum class Popup { None, WindowMenu, EditMenu, DropDown };
    Popup expectedPopup() const { return m_popup; }
    const std::string &editText(const std::string &edit) const;
    std::string focusOf(const std::string &window) const;

private:
    struct Op
    {
        enum Type { Show, Hide, Open, Close } type;
        std::string name;
    };
    using Ops = std::vector<Op>;
    static Ops handler(const std::string &window, const std::string &component);

    bool isModal(const std::string &window) const;
    void run(Ops ops);
    void close(const std::string &window);
    bool open(const std::string &window);
    void settle();
    void press(const std::string &window, const std::string &component);
    void setFocus(const std::string &window, const std::string &component, bool byKeyboard = false);
    void type(const std::string &field, char c);
    std::vector<std::string> tabStops(const std::string &window) const;
    std::string nextTabStop(const std::string &window, const std::string &from, bool forward) const;
    void moveRadio(const std::string &window, const std::string &from, bool forward);
    void keyPress(const Action &action);
    void pickFromList(int choice);

    std::vector<std::string> m_stack;               // Form2 first, then the modal windows
    std::map<std::string, Ops> m_continuation;       // what the handler that opened a window does after
    std::set<std::string> m_pending;
    std::map<std::string, std::string> m_focus;      // each window's focused component, kept while hidden
    bool m_endQueued = false;
    bool m_ended = false;
    bool m_refused = false;
    Popup m_popup = Popup::None;
    bool m_label7 = false, m_label8 = false, m_label9 = false;
    bool m_check1 = false, m_check2 = true;
    int m_radio = 0;
    int m_list = 0;
    std::map<std::string, std::string> m_text;
    std::map<std::string, int> m_caret;
    std::map<std::string, bool> m_selected;  // a field's whole text selected
};

} // namespace model
