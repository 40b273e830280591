#include "Model.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace model {

namespace {

const std::string Main = "Form2";

struct WindowInfo
{
    std::string title;
    bool closeBox;
    std::vector<std::pair<std::string, Kind>> components;  // in tab order where they take the focus
    std::vector<std::string> menu;
};

const std::map<std::string, WindowInfo> &windows()
{
    static const std::map<std::string, WindowInfo> table = [] {
        std::map<std::string, WindowInfo> t;
        WindowInfo main{"Заход к провайдеру в сети...", true, {}, {"N2", "N4", "N5", "-", "N1"}};
        // Tab stops in reading order: the list, the two fields, the two
        // boxes, then the buttons from left to right.
        main.components = {{"FilterComboBox1", Kind::List}, {"Edit1", Kind::Edit},      {"Edit2", Kind::Edit},
                           {"CheckBox1", Kind::CheckBox},      {"CheckBox2", Kind::CheckBox}, {"Button1", Kind::Button},
                           {"Button2", Kind::Button},          {"Button3", Kind::Button},  {"Image1", Kind::Picture},
                           {"Image2", Kind::Picture}};
        for (int i = 1; i <= 9; ++i)
            main.components.push_back({"Label" + std::to_string(i), Kind::Label});
        t["Form2"] = main;
        t["Form3"] = {"Fatal Error!", false, {{"Button1", Kind::Button}}, {}};
        t["Form4"] = {"Error!", true, {{"Button1", Kind::Button}}, {}};
        t["Form5"] = {"LAMER!!!", false, {}, {"N1"}};
        WindowInfo author{"Эту хрень придумал - Я!!!", false, {}, {}};
        for (int i = 1; i <= 8; ++i)
            author.components.push_back({"RadioButton" + std::to_string(i), Kind::Radio});
        author.components.push_back({"Button1", Kind::Button});
        t["Form6"] = author;
        t["Form7"] = {"LAMER!!!", false, {{"Button1", Kind::Button}}, {}};
        t["Form8"] = {"Неумный, да?", false, {{"Button1", Kind::Button}}, {}};
        t["Form9"] = {"Переустановка Windows", false, {{"Button1", Kind::Button}}, {}};
        t["Form10"] = {"Error!", true, {{"Button1", Kind::Button}}, {}};
        t["Form11"] = {"Переустановка Windows", false, {{"Button1", Kind::Button}}, {}};
        return t;
    }();
    return table;
}

const int ListEntries = 5;

bool takesFocus(Kind kind)
{
    return kind == Kind::Button || kind == Kind::Edit || kind == Kind::CheckBox || kind == Kind::Radio
        || kind == Kind::List;
}

int radioNumber(const std::string &component)
{
    return std::stoi(component.substr(std::string("RadioButton").size()));
}

const char *keyName(Key key)
{
    switch (key) {
    case Key::Tab: return "tab";
    case Key::Backtab: return "backtab";
    case Key::Enter: return "enter";
    case Key::Space: return "space";
    case Key::Escape: return "esc";
    case Key::Left: return "left";
    case Key::Right: return "right";
    case Key::Up: return "up";
    case Key::Down: return "down";
    case Key::Letter: return "letter";
    }
    return "?";
}

} // namespace

std::string Action::text() const
{
    static const char *types[] = {"left", "right", "key", "close", "move", "outside"};
    std::ostringstream out;
    out << types[type] << ' ' << (window.empty() ? "-" : window);
    switch (type) {
    case LeftClick:
    case RightClick: {
        char at[32];
        std::snprintf(at, sizeof at, "%.3f,%.3f", fx, fy);
        out << ' ' << (target.empty() ? "-" : target) << " at=" << at << " pick=" << choice
            << " caret=" << (atEnd ? "end" : "start");
        break;
    }
    case KeyPress:
        out << ' ' << keyName(key);
        if (key == Key::Letter)
            out << ' ' << letter;
        out << " pick=" << choice;
        break;
    case Move:
        out << " by=" << dx << ',' << dy;
        break;
    case CloseBox:
    case ClickOutside:
        break;
    }
    return out.str();
}

bool Action::parse(const std::string &line, Action &out)
{
    std::istringstream in(line);
    std::string type, window;
    if (!(in >> type >> window))
        return false;
    out = Action();
    out.window = window == "-" ? std::string() : window;
    std::string word;
    auto option = [&](const std::string &w) {
        if (w.rfind("at=", 0) == 0)
            std::sscanf(w.c_str() + 3, "%lf,%lf", &out.fx, &out.fy);
        else if (w.rfind("pick=", 0) == 0)
            out.choice = std::stoi(w.substr(5));
        else if (w.rfind("caret=", 0) == 0)
            out.atEnd = w.substr(6) == "end";
        else if (w.rfind("by=", 0) == 0)
            std::sscanf(w.c_str() + 3, "%d,%d", &out.dx, &out.dy);
    };
    if (type == "left" || type == "right") {
        out.type = type == "left" ? LeftClick : RightClick;
        if (!(in >> word))
            return false;
        out.target = word == "-" ? std::string() : word;
    } else if (type == "key") {
        out.type = KeyPress;
        if (!(in >> word))
            return false;
        bool known = false;
        for (Key k : {Key::Tab, Key::Backtab, Key::Enter, Key::Space, Key::Escape, Key::Left, Key::Right, Key::Up,
                      Key::Down, Key::Letter})
            if (word == keyName(k)) {
                out.key = k;
                known = true;
            }
        if (!known)
            return false;
        if (out.key == Key::Letter) {
            if (!(in >> word) || word.size() != 1)
                return false;
            out.letter = word[0];
        }
    } else if (type == "close") {
        out.type = CloseBox;
    } else if (type == "move") {
        out.type = Move;
    } else if (type == "outside") {
        out.type = ClickOutside;
    } else {
        return false;
    }
    while (in >> word)
        option(word);
    return true;
}

std::string Observation::difference(const Observation &p) const
{
    auto join = [](const auto &items) {
        std::string s;
        for (const auto &i : items)
            s += (s.empty() ? "" : " ") + i;
        return "[" + s + "]";
    };
    auto flag = [](bool b) { return std::string(b ? "shown" : "hidden"); };
    if (ended != p.ended)
        return std::string("ended: model ") + (ended ? "yes" : "no") + ", program " + (p.ended ? "yes" : "no");
    if (ended)
        return {};
    if (stack != p.stack)
        return "windows on screen: model " + join(stack) + ", program " + join(p.stack);
    if (pending != p.pending)
        return "marked closed: model " + join(pending) + ", program " + join(p.pending);
    if (disabled != p.disabled)
        return "disabled: model " + join(disabled) + ", program " + join(p.disabled);
    if (modal != p.modal)
        return "modal: model " + join(modal) + ", program " + join(p.modal);
    if (label7 != p.label7 || label8 != p.label8 || label9 != p.label9)
        return "status: model " + flag(label7) + "/" + flag(label8) + "/" + flag(label9) + ", program "
             + flag(p.label7) + "/" + flag(p.label8) + "/" + flag(p.label9);
    if (check1 != p.check1 || check2 != p.check2)
        return "check marks: model " + std::to_string(check1) + std::to_string(check2) + ", program "
             + std::to_string(p.check1) + std::to_string(p.check2);
    if (radio != p.radio)
        return "option: model " + std::to_string(radio) + ", program " + std::to_string(p.radio);
    if (listIndex != p.listIndex)
        return "list entry: model " + std::to_string(listIndex) + ", program " + std::to_string(p.listIndex);
    if (edit1 != p.edit1 || edit2 != p.edit2)
        return "fields: model '" + edit1 + "' '" + edit2 + "', program '" + p.edit1 + "' '" + p.edit2 + "'";
    if (caret1 != p.caret1 || caret2 != p.caret2)
        return "carets: model " + std::to_string(caret1) + "," + std::to_string(caret2) + ", program "
             + std::to_string(p.caret1) + "," + std::to_string(p.caret2);
    if (focus != p.focus)
        return "focus: model '" + focus + "', program '" + p.focus + "'";
    return {};
}

Model::Model()
{
    m_stack = {Main};
    m_focus[Main] = "FilterComboBox1";
    m_text["Edit1"] = m_text["Edit2"] = "";
    m_caret["Edit1"] = m_caret["Edit2"] = 0;
    m_selected["Edit1"] = m_selected["Edit2"] = false;
}

const std::vector<std::string> &Model::allWindows()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto &[name, info] : windows())
            n.push_back(name);
        return n;
    }();
    return names;
}

Kind Model::kindOf(const std::string &window, const std::string &component)
{
    const auto w = windows().find(window);
    if (w == windows().end())
        return Kind::Decoration;
    for (const auto &[name, kind] : w->second.components)
        if (name == component)
            return kind;
    return Kind::Decoration;
}

std::string Model::title(const std::string &window)
{
    return windows().at(window).title;
}

bool Model::hasCloseBox(const std::string &window)
{
    return windows().at(window).closeBox;
}

const std::vector<std::string> &Model::menuEntries(const std::string &window)
{
    return windows().at(window).menu;
}

bool Model::menuOver(const std::string &window, const std::string &component)
{
    if (menuEntries(window).empty())
        return false;
    if (window == "Form5")
        return true;  // the whole window is its picture and captions
    const Kind kind = kindOf(window, component);
    return component.empty() || kind == Kind::Decoration || kind == Kind::Label || kind == Kind::Picture
        || kind == Kind::CheckBox;
}

Model::Ops Model::handler(const std::string &window, const std::string &component)
{
    using T = Op::Type;
    if (window == "Form2") {
        if (component == "Button1" || component == "N1")
            return {{T::Open, "Form4"}};
        if (component == "Button2")
            return {{T::Show, "Label8"}, {T::Hide, "Label7"}, {T::Show, "Label9"}};
        if (component == "Button3")
            return {{T::Show, "Label7"}, {T::Hide, "Label8"}, {T::Hide, "Label9"}, {T::Open, "Form3"}};
        if (component == "N2")
            return {{T::Open, "Form5"}};
        if (component == "N4")
            return {{T::Open, "Form6"}};
        if (component == "N5")
            return {{T::Open, "Form8"}};
    }
    if (window == "Form3" && component == "Button1")
        return {{T::Close, "Form3"}, {T::Open, "Form9"}};
    if (window == "Form9" && component == "Button1")
        return {{T::Open, "Form10"}};
    if (window == "Form10" && component == "Button1")
        return {{T::Close, "Form9"}, {T::Close, "Form10"}, {T::Open, "Form11"}};
    if (window == "Form11" && component == "Button1")
        return {{T::Close, "Form11"}};
    if (window == "Form4" && component == "Button1")
        return {{T::Close, "Form2"}, {T::Close, "Form4"}};
    if (window == "Form5" && component == "N1")
        return {{T::Close, "Form5"}};
    if (window == "Form6" && component == "Button1")
        return {{T::Open, "Form7"}};
    if (window == "Form7" && component == "Button1")
        return {{T::Close, "Form7"}, {T::Close, "Form6"}};
    if (window == "Form8" && component == "Button1")
        return {{T::Close, "Form8"}};
    return {};
}

bool Model::onScreen(const std::string &window) const
{
    return std::find(m_stack.begin(), m_stack.end(), window) != m_stack.end();
}

bool Model::isModal(const std::string &window) const
{
    return window != Main && onScreen(window);
}

bool Model::applicable(const Action &action) const
{
    if (m_ended)
        return false;
    switch (action.type) {
    case Action::KeyPress:
    case Action::ClickOutside:
        return true;
    default:
        return onScreen(action.window);
    }
}

void Model::run(Ops ops)
{
    for (size_t i = 0; i < ops.size(); ++i) {
        const Op &op = ops[i];
        switch (op.type) {
        case Op::Show:
        case Op::Hide: {
            const bool shown = op.type == Op::Show;
            if (op.name == "Label7")
                m_label7 = shown;
            else if (op.name == "Label8")
                m_label8 = shown;
            else
                m_label9 = shown;
            break;
        }
        case Op::Close:
            close(op.name);
            break;
        case Op::Open:
            // The rest of the handler runs once the window's loop is over.
            if (open(op.name))
                m_continuation[op.name] = Ops(ops.begin() + long(i) + 1, ops.end());
            return;
        }
    }
}

void Model::close(const std::string &window)
{
    if (isModal(window))
        m_pending.insert(window);
    else if (window == Main)
        m_endQueued = true;
}

bool Model::open(const std::string &window)
{
    // Only the top window takes input, so a visible, disabled or modal
    // window is never opened again; if it were, the report would be a
    // message box, which the driver counts as a difference.
    if (onScreen(window)) {
        m_refused = true;
        return false;
    }
    // The window beneath loses its focus, and a field its selection.
    for (auto &[field, selected] : m_selected)
        selected = false;
    m_stack.push_back(window);
    const std::string remembered = focusOf(window);
    if (remembered.empty() || !takesFocus(kindOf(window, remembered))) {
        const auto stops = tabStops(window);
        m_focus[window] = stops.empty() ? std::string() : stops.front();
    }
    return true;
}

void Model::settle()
{
    // Control returns to the innermost loop: a marked window there goes, and
    // the handler that opened it carries on in the loop beneath.
    for (;;) {
        const std::string t = top();
        if (isModal(t) && m_pending.count(t)) {
            m_stack.pop_back();
            m_pending.erase(t);
            Ops rest = m_continuation[t];
            m_continuation.erase(t);
            run(rest);
            continue;
        }
        if (m_endQueued) {
            // Every modal loop unwinds, innermost first, then the program ends.
            while (m_stack.size() > 1) {
                m_pending.erase(m_stack.back());
                m_stack.pop_back();
            }
            m_endQueued = false;
            m_ended = true;
        }
        break;
    }
}

void Model::press(const std::string &window, const std::string &component)
{
    run(handler(window, component));
}

std::string Model::focusOf(const std::string &window) const
{
    const auto it = m_focus.find(window);
    return it == m_focus.end() ? std::string() : it->second;
}

void Model::setFocus(const std::string &window, const std::string &component, bool byKeyboard)
{
    // A field loses its selection with the focus; reached with the
    // keyboard, it selects its whole text, the caret at the end.
    const std::string before = focusOf(window);
    if (before != component && m_selected.count(before))
        m_selected[before] = false;
    m_focus[window] = component;
    if (byKeyboard && before != component && m_text.count(component) && !m_text[component].empty()) {
        m_selected[component] = true;
        m_caret[component] = int(m_text[component].size());
    }
}

void Model::type(const std::string &field, char c)
{
    // Typing replaces a selection.
    if (m_selected[field]) {
        m_text[field].clear();
        m_caret[field] = 0;
        m_selected[field] = false;
    }
    m_text[field].insert(size_t(m_caret[field]), 1, c);
    ++m_caret[field];
}

std::vector<std::string> Model::tabStops(const std::string &window) const
{
    std::vector<std::string> stops;
    for (const auto &[name, kind] : windows().at(window).components) {
        if (kind == Kind::Radio) {
            if (window == "Form6" && radioNumber(name) == m_radio)
                stops.push_back(name);
        } else if (takesFocus(kind)) {
            stops.push_back(name);
        }
    }
    return stops;
}

std::string Model::nextTabStop(const std::string &window, const std::string &from, bool forward) const
{
    // Walks the components in their order from the focused one, round the
    // end, to the next that is a tab stop.
    const auto &components = windows().at(window).components;
    std::vector<std::string> order;
    for (const auto &[name, kind] : components)
        if (takesFocus(kind))
            order.push_back(name);
    if (order.empty())
        return from;
    const auto stops = tabStops(window);
    auto isStop = [&](const std::string &n) { return std::find(stops.begin(), stops.end(), n) != stops.end(); };
    const auto at = std::find(order.begin(), order.end(), from);
    if (at == order.end())
        return stops.empty() ? from : (forward ? stops.front() : stops.back());
    const long n = long(order.size());
    long i = at - order.begin();
    for (long step = 0; step < n; ++step) {
        i = (i + (forward ? 1 : n - 1)) % n;
        if (isStop(order[size_t(i)]))
            return order[size_t(i)];
    }
    return from;
}

void Model::moveRadio(const std::string &window, const std::string &from, bool forward)
{
    // The arrows move the choice through the options, round the ends, and
    // the focus goes with it.
    std::vector<std::string> radios;
    for (const auto &[name, kind] : windows().at(window).components)
        if (kind == Kind::Radio)
            radios.push_back(name);
    const long n = long(radios.size());
    const long i = std::find(radios.begin(), radios.end(), from) - radios.begin();
    const std::string next = radios[size_t((i + (forward ? 1 : n - 1)) % n)];
    m_radio = radioNumber(next);
    setFocus(window, next, true);
}

void Model::pickFromList(int choice)
{
    if (choice >= 0 && choice < ListEntries)
        m_list = choice;
}

const std::string &Model::editText(const std::string &edit) const
{
    return m_text.at(edit);
}

void Model::keyPress(const Action &action)
{
    // Keys go to the focused component of the top window.
    const std::string window = top();
    const std::string focus = focusOf(window);
    const Kind kind = focus.empty() ? Kind::Decoration : kindOf(window, focus);
    switch (action.key) {
    case Key::Tab:
    case Key::Backtab:
        if (!tabStops(window).empty())
            setFocus(window, nextTabStop(window, focus, action.key == Key::Tab), true);
        break;
    case Key::Enter:
        if (kind == Kind::Button)
            press(window, focus);
        break;
    case Key::Space:
        if (kind == Kind::Button) {
            press(window, focus);
        } else if (kind == Kind::CheckBox) {
            (focus == "CheckBox1" ? m_check1 : m_check2) ^= true;
        } else if (kind == Kind::Radio) {
            m_radio = radioNumber(focus);
        } else if (kind == Kind::Edit) {
            type(focus, ' ');
        } else if (kind == Kind::List) {
            m_popup = Popup::DropDown;
            pickFromList(action.choice);
        }
        break;
    case Key::Letter:
        if (kind == Kind::Edit)
            type(focus, action.letter);
        break;
    case Key::Left:
    case Key::Right: {
        const bool forward = action.key == Key::Right;
        if (kind == Kind::Edit) {
            // The caret moves from where it is, and a selection is dropped.
            m_selected[focus] = false;
            m_caret[focus] = std::clamp(m_caret[focus] + (forward ? 1 : -1), 0, int(m_text[focus].size()));
        } else if (kind == Kind::Button || kind == Kind::CheckBox) {
            setFocus(window, nextTabStop(window, focus, forward), true);
        }
        else if (kind == Kind::Radio)
            moveRadio(window, focus, forward);
        break;
    }
    case Key::Up:
    case Key::Down: {
        const bool forward = action.key == Key::Down;
        if (kind == Kind::List)
            m_list = std::clamp(m_list + (forward ? 1 : -1), 0, ListEntries - 1);
        else if (kind == Kind::Button || kind == Kind::CheckBox)
            setFocus(window, nextTabStop(window, focus, forward), true);
        else if (kind == Kind::Radio)
            moveRadio(window, focus, forward);
        break;
    }
    case Key::Escape:
        break;
    }
}

void Model::apply(const Action &action)
{
    m_popup = Popup::None;
    if (!applicable(action))
        return;
    const std::string window = action.window;
    // Only the top window takes clicks, keys and its close box.
    const bool live = window == top();
    switch (action.type) {
    case Action::LeftClick: {
        if (!live || window == "Form5")
            break;
        const Kind kind = kindOf(window, action.target);
        if (!takesFocus(kind))
            break;
        setFocus(window, action.target);
        if (kind == Kind::Button)
            press(window, action.target);
        else if (kind == Kind::CheckBox)
            (action.target == "CheckBox1" ? m_check1 : m_check2) ^= true;
        else if (kind == Kind::Radio)
            m_radio = radioNumber(action.target);
        else if (kind == Kind::Edit) {
            m_caret[action.target] = action.atEnd ? int(m_text[action.target].size()) : 0;
            m_selected[action.target] = false;
        }
        else if (kind == Kind::List) {
            m_popup = Popup::DropDown;
            pickFromList(action.choice);
        }
        break;
    }
    case Action::RightClick: {
        if (!live)
            break;
        const Kind kind = kindOf(window, action.target);
        if (takesFocus(kind) && window != "Form5")
            setFocus(window, action.target);
        if (menuOver(window, action.target)) {
            m_popup = Popup::WindowMenu;
            const auto &entries = menuEntries(window);
            if (action.choice >= 0 && action.choice < int(entries.size()) && entries[size_t(action.choice)] != "-")
                press(window, entries[size_t(action.choice)]);
        } else if (kind == Kind::Edit) {
            m_popup = Popup::EditMenu;
        }
        break;
    }
    case Action::KeyPress:
        keyPress(action);
        break;
    case Action::CloseBox:
        if (live && hasCloseBox(window))
            close(window);
        break;
    case Action::Move:
    case Action::ClickOutside:
        break;
    }
    settle();
}

Observation Model::observe() const
{
    Observation o;
    o.ended = m_ended;
    o.stack = m_stack;
    o.pending = m_pending;
    for (size_t i = 0; i + 1 < m_stack.size(); ++i)
        o.disabled.insert(m_stack[i]);
    for (const std::string &w : m_stack)
        if (isModal(w))
            o.modal.insert(w);
    o.label7 = m_label7;
    o.label8 = m_label8;
    o.label9 = m_label9;
    o.check1 = m_check1;
    o.check2 = m_check2;
    o.radio = m_radio;
    o.listIndex = m_list;
    o.edit1 = m_text.at("Edit1");
    o.edit2 = m_text.at("Edit2");
    o.caret1 = m_caret.at("Edit1");
    o.caret2 = m_caret.at("Edit2");
    o.focus = focusOf(top());
    return o;
}

} // namespace model
