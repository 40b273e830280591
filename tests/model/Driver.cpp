#include "Driver.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "shell/window/Form.h"
#include "windows/WindowSet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>

using model::Action;
using model::Key;
using Popup = model::Model::Popup;

namespace {

const QEvent::Type TickType = QEvent::Type(QEvent::registerEventType());

// One turn of the driver. Ticks go behind every event the program posted
// itself (low priority), and yield twice more so that what the platform
// queued (activation, exposure) is handled before the next action.
class Tick : public QEvent
{
public:
    Tick(int generation, int yields) : QEvent(TickType), generation(generation), yields(yields) {}
    int generation;
    int yields;
};

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

const char *popupName(Popup p)
{
    switch (p) {
    case Popup::None: return "none";
    case Popup::WindowMenu: return "the window's menu";
    case Popup::EditMenu: return "a field's edit menu";
    case Popup::DropDown: return "the list's drop-down";
    }
    return "?";
}

// A press and a release where a pointer would put them, through the
// platform's input path. QTest's own click runs the event loop afterwards,
// which would let the next action in before the program's loop resumes.
void click(QWindow *window, Qt::MouseButton button, QPoint at)
{
    static ulong stamp = 0;
    stamp += 1000;  // far enough apart never to make a double click
    const QPointF global = window->mapToGlobal(at);
    qt_handleMouseEvent(window, at, global, button, button, QEvent::MouseButtonPress, {}, int(stamp));
    qt_handleMouseEvent(window, at, global, Qt::NoButton, button, QEvent::MouseButtonRelease, {}, int(stamp + 10));
}

} // namespace

struct Driver::Prepared
{
    QPointer<QWidget> window;
    QPointer<QWidget> keyTarget;
    QPoint point;
};

Driver::Driver() : m_trace(qEnvironmentVariableIsSet("MODEL_TRACE")) {}

Driver::~Driver() = default;

shell::TForm *Driver::form(const std::string &name) const
{
    return m_forms.value(q(name), nullptr);
}

QWidget *Driver::part(const std::string &window, const std::string &name) const
{
    shell::TForm *f = form(window);
    return f ? f->findChild<QWidget *>(q(name), Qt::FindDirectChildrenOnly) : nullptr;
}

bool Driver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange)
        m_raised[watched] = ++m_raiseCounter;
    return false;
}

void Driver::postTick(int yields)
{
    QCoreApplication::postEvent(this, new Tick(m_generation, yields), Qt::LowEventPriority);
}

bool Driver::event(QEvent *event)
{
    if (event->type() != TickType)
        return QObject::event(event);
    const auto *tick = static_cast<Tick *>(event);
    if (tick->generation != m_generation)
        return true;
    if (tick->yields < 2) {
        postTick(tick->yields + 1);
        return true;
    }
    step();
    return true;
}

std::string Driver::runProgram()
{
    m_app = std::make_unique<shell::TApplication>();
    m_app->Initialize();
    m_app->Title = QStringLiteral("Заход к провайдеру в сети");
    createWindows(*m_app);
    m_forms.clear();
    m_raised.clear();
    for (shell::TForm *f : shell::TApplication::forms()) {
        m_forms.insert(f->objectName(), f);
        f->installEventFilter(this);
    }
    m_model = model::Model();
    m_log.clear();
    m_difference.clear();
    m_stopping = false;
    ++m_generation;
    ++m_started;
    postTick();
    m_app->Run();
    std::string result = m_difference;
    if (result.empty() && !m_stopping)
        result = m_model.ended() ? afterEnd() : std::string("ended: model no, program yes");
    m_app.reset();
    m_forms.clear();
    return result;
}

std::string Driver::afterEnd() const
{
    // The end unwinds every modal loop and hides its window.
    for (shell::TForm *f : shell::TApplication::forms()) {
        const std::string name = f->objectName().toStdString();
        if (f->isModal() || f->closePending() || !f->isEnabled())
            return "after the end " + name + " is still modal, marked or disabled";
        if (name != "Form2" && f->isVisible())
            return "after the end " + name + " is still on screen";
    }
    return extraWindows();
}

void Driver::fail(const std::string &difference)
{
    if (m_difference.empty())
        m_difference = difference;
    stop();
}

void Driver::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    // Ends the program as the main window's close would, whatever is open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Popup))
            w->hide();
    shell::TApplication::Terminate();
}

void Driver::step()
{
    ++m_progress;
    if (m_stopping)
        return;
    const model::Observation expected = m_model.observe();
    const model::Observation actual = observeProgram();
    // MODEL_TRACE=1 prints the focus and the fields after every action.
    if (m_trace) {
        QString policies;
        for (const char *name : {"Edit1", "Edit2"})
            if (auto *e = qobject_cast<QLineEdit *>(part("Form2", name)))
                policies += QStringLiteral(" %1:'%2'@%3%4").arg(QLatin1String(name), e->text()).arg(e->cursorPosition())
                                .arg(e->hasSelectedText() ? QStringLiteral(" selected") : QString());
        qDebug("after %zu actions: model focus '%s', program focus '%s' %s", m_log.size(), expected.focus.c_str(),
               actual.focus.c_str(), qPrintable(policies));
    }
    std::string d = expected.difference(actual);
    if (d.empty() && !expected.ended)
        d = extraWindows();
    if (d.empty() && m_model.refused())
        d = "the model reached a refused opening";
    if (!d.empty()) {
        fail(d);
        return;
    }
    if (m_model.ended())
        return;  // the program is ending; its main loop returns
    Action a;
    Prepared prepared;
    // A random action may aim at what is not there (the empty client area
    // of a window its pictures cover): another is drawn. A replayed one
    // whose window is gone is skipped.
    for (int tries = 0;; ++tries) {
        if (!nextAction(a)) {
            stop();
            return;
        }
        if (m_model.applicable(a) && prepare(a, prepared))
            break;
        if (!m_replaying && tries > 100) {
            fail("the driver could not make " + a.text());
            return;
        }
    }
    // The window manager keeps the top window active; the offscreen
    // platform activates late, or a popup's window, so the driver does it.
    if (shell::TForm *top = form(m_model.top()); top && QApplication::activeWindow() != top)
        QApplication::setActiveWindow(top);
    if (beforeAction)
        beforeAction(long(m_log.size()));
    m_log.push_back(a);
    ++m_made;
    postTick();
    m_model.apply(a);
    perform(a, prepared, m_model.expectedPopup());
}

bool Driver::nextAction(Action &out)
{
    if (m_replaying) {
        if (m_replayAt >= m_replay.size())
            return false;
        out = m_replay[m_replayAt++];
        return true;
    }
    if (m_made >= m_budget)
        return false;
    out = randomAction();
    return true;
}

Action Driver::randomAction()
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](size_t n) { return int(m_rng() % n); };
    const auto &stack = m_model.stack();
    Action a;
    // Mostly the top window, which takes input; sometimes any window on screen.
    a.window = unit(m_rng) < 0.75 ? stack.back() : stack[size_t(pick(stack.size()))];
    a.fx = unit(m_rng);
    a.fy = unit(m_rng);
    const double r = unit(m_rng);
    if (r < 0.48) {
        a.type = r < 0.36 ? Action::LeftClick : Action::RightClick;
        QStringList targets;
        if (shell::TForm *f = form(a.window))
            for (QObject *child : f->children())
                if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow() && !w->isHidden())
                    targets << w->objectName();
        if (!targets.isEmpty() && unit(m_rng) < 0.85)
            a.target = targets.at(pick(size_t(targets.size()))).toStdString();
        a.atEnd = m_rng() % 2;
        const auto &entries = model::Model::menuEntries(a.window);
        a.choice = a.type == Action::RightClick ? pick(entries.size() + 1) - 1 : pick(6) - 1;
    } else if (r < 0.85) {
        a.type = Action::KeyPress;
        a.window = m_model.top();
        static const Key keys[] = {Key::Tab,  Key::Backtab, Key::Enter, Key::Space, Key::Escape,
                                   Key::Left, Key::Right,   Key::Up,    Key::Down,  Key::Letter};
        a.key = keys[pick(std::size(keys))];
        // Letters that begin no entry of the list, so that typing on it
        // leaves it alone; a field is kept short enough to show whole.
        static const char letters[] = "aqzx";
        a.letter = letters[pick(4)];
        const std::string focus = m_model.focusOf(a.window);
        // The arrows have a meaning in a field, the list and the options;
        // on a button or a check box where they take the focus is not
        // described, so they are not pressed there.
        const model::Kind kind = model::Model::kindOf(a.window, focus);
        if ((a.key == Key::Left || a.key == Key::Right || a.key == Key::Up || a.key == Key::Down)
            && kind != model::Kind::Edit && kind != model::Kind::List && kind != model::Kind::Radio)
            a.key = Key::Escape;
        if ((a.key == Key::Letter || a.key == Key::Space) && (focus == "Edit1" || focus == "Edit2")
            && m_model.editText(focus).size() >= 12)
            a.key = Key::Tab;
        a.choice = pick(6) - 1;
    } else if (r < 0.93) {
        a.type = Action::CloseBox;
    } else if (r < 0.98) {
        a.type = Action::Move;
        a.dx = pick(121) - 60;
        a.dy = pick(121) - 60;
    } else {
        a.type = Action::ClickOutside;
    }
    return a;
}

bool Driver::prepare(const Action &a, Prepared &out)
{
    if (a.type == Action::KeyPress || a.type == Action::ClickOutside) {
        // Keys go to the top window's focused component. The application's
        // focus widget is not asked: on the offscreen platform activation
        // comes late, and it can still name a component the window has
        // since given the focus away from.
        shell::TForm *top = form(m_model.top());
        if (!top)
            return false;
        QWidget *target = top->focusWidget();
        out.window = top;
        out.keyTarget = target ? target : top;
        return true;
    }
    shell::TForm *f = form(a.window);
    if (!f || !f->isVisible())
        return false;
    out.window = f;
    if (a.type != Action::LeftClick && a.type != Action::RightClick)
        return true;
    QWidget *target = nullptr;
    if (!a.target.empty()) {
        target = part(a.window, a.target);
        if (!target || target->isHidden())
            return false;
    }
    auto hits = [&](QPoint p) {
        QWidget *c = f->childAt(p);
        return target ? (c && (c == target || target->isAncestorOf(c))) : c == nullptr;
    };
    const QRect r = target ? target->geometry() : f->rect();
    if (qobject_cast<QLineEdit *>(target)) {
        const QPoint p(r.left() + (a.atEnd ? r.width() - 4 : 3), r.center().y());
        if (hits(p)) {
            out.point = p;
            return true;
        }
    }
    const QPoint first(r.left() + int(a.fx * r.width()), r.top() + int(a.fy * r.height()));
    if (r.contains(first) && hits(first)) {
        out.point = first;
        return true;
    }
    const int n = 16;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const QPoint p(r.left() + int((i + a.fx) * r.width() / n), r.top() + int((j + a.fy) * r.height() / n));
            if (r.contains(p) && hits(p)) {
                out.point = p;
                return true;
            }
        }
    return false;
}

void Driver::perform(const Action &a, const Prepared &p, Popup expected)
{
    if (!p.window)
        return;
    const size_t index = m_log.size();
    // An action that opened a modal window returns only when it is gone,
    // after later actions; only then is nothing left to check of it.
    auto stillThisAction = [&] { return m_log.size() == index && !m_stopping; };
    switch (a.type) {
    case Action::LeftClick:
    case Action::RightClick:
        click(p.window->windowHandle(), a.type == Action::LeftClick ? Qt::LeftButton : Qt::RightButton, p.point);
        if (stillThisAction())
            handlePopup(a, expected);
        break;
    case Action::KeyPress: {
        if (!p.keyTarget)
            break;
        if (a.key == Key::Letter) {
            QTest::keyClick(p.keyTarget, a.letter);
        } else {
            static const std::map<Key, Qt::Key> keys = {
                {Key::Tab, Qt::Key_Tab},     {Key::Backtab, Qt::Key_Backtab}, {Key::Enter, Qt::Key_Return},
                {Key::Space, Qt::Key_Space}, {Key::Escape, Qt::Key_Escape},   {Key::Left, Qt::Key_Left},
                {Key::Right, Qt::Key_Right}, {Key::Up, Qt::Key_Up},           {Key::Down, Qt::Key_Down}};
            QTest::keyClick(p.keyTarget, keys.at(a.key),
                            a.key == Key::Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        }
        if (stillThisAction())
            handlePopup(a, expected);
        break;
    }
    case Action::CloseBox: {
        QCloseEvent close;
        QApplication::sendEvent(p.window, &close);
        break;
    }
    case Action::Move: {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QPoint to = p.window->pos() + QPoint(a.dx, a.dy);
        to.setX(std::clamp(to.x(), 0, std::max(0, screen.width() - p.window->width())));
        to.setY(std::clamp(to.y(), 0, std::max(0, screen.height() - p.window->height())));
        p.window->move(to);
        break;
    }
    case Action::ClickOutside:
        // Where a pointer outside every window reaches the program at all.
        click(p.window->windowHandle(), Qt::LeftButton, QPoint(-9, -9));
        break;
    }
}

void Driver::handlePopup(const Action &a, Popup expected)
{
    QWidget *popup = QApplication::activePopupWidget();
    Popup shown = Popup::None;
    if (qobject_cast<shell::TPopupMenu *>(popup))
        shown = Popup::WindowMenu;
    else if (qobject_cast<QMenu *>(popup))
        shown = Popup::EditMenu;
    else if (popup && qobject_cast<QComboBox *>(popup->parentWidget()))
        shown = Popup::DropDown;
    else if (popup)
        shown = Popup(-1);
    if (shown != expected) {
        fail(std::string("popup after ") + a.text() + ": model " + popupName(expected) + ", program "
             + (popup ? popupName(shown) : "none") + (popup ? std::string(" (") + popup->metaObject()->className() + ")" : std::string()));
        return;
    }
    switch (shown) {
    case Popup::None:
        return;
    case Popup::EditMenu:
        QTest::keyClick(popup, Qt::Key_Escape);
        return;
    case Popup::WindowMenu: {
        auto *menu = static_cast<QMenu *>(popup);
        const auto &entries = model::Model::menuEntries(a.window);
        QAction *chosen = nullptr;
        if (a.choice >= 0 && a.choice < int(entries.size()))
            for (QAction *action : menu->actions())
                if (entries[size_t(a.choice)] == "-" ? action->isSeparator()
                                                     : action->objectName() == q(entries[size_t(a.choice)]))
                    chosen = action;
        if (chosen) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            // A separator takes no click and the menu stays.
            if (menu->isVisible())
                QTest::keyClick(menu, Qt::Key_Escape);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        return;
    }
    case Popup::DropDown: {
        auto *combo = static_cast<QComboBox *>(popup->parentWidget());
        QAbstractItemView *view = combo->view();
        if (a.choice < 0) {
            QTest::keyClick(view, Qt::Key_Escape);
            return;
        }
        int row = view->currentIndex().row();
        for (int guard = 0; row != a.choice && guard < 10; ++guard) {
            QTest::keyClick(view, row < a.choice ? Qt::Key_Down : Qt::Key_Up);
            row = view->currentIndex().row();
        }
        QTest::keyClick(view, Qt::Key_Return);
        return;
    }
    }
}

model::Observation Driver::observeProgram() const
{
    model::Observation o;
    o.ended = shell::TApplication::terminated();
    std::vector<std::pair<long, std::string>> shown;
    for (shell::TForm *f : shell::TApplication::forms()) {
        const std::string name = f->objectName().toStdString();
        if (f->isVisible())
            shown.push_back({m_raised.value(f, 0), name});
        if (f->closePending())
            o.pending.insert(name);
        if (!f->isEnabled())
            o.disabled.insert(name);
        if (f->isModal())
            o.modal.insert(name);
    }
    std::sort(shown.begin(), shown.end());
    for (const auto &[order, name] : shown)
        o.stack.push_back(name);
    auto visible = [&](const char *label) {
        QWidget *w = part("Form2", label);
        return w && !w->isHidden();
    };
    o.label7 = visible("Label7");
    o.label8 = visible("Label8");
    o.label9 = visible("Label9");
    auto checked = [&](const std::string &window, const std::string &name) {
        auto *b = qobject_cast<QAbstractButton *>(part(window, name));
        return b && b->isChecked();
    };
    o.check1 = checked("Form2", "CheckBox1");
    o.check2 = checked("Form2", "CheckBox2");
    o.radio = 0;
    for (int i = 1; i <= 8; ++i)
        if (checked("Form6", "RadioButton" + std::to_string(i)))
            o.radio = o.radio ? -1 : i;
    if (auto *list = qobject_cast<QComboBox *>(part("Form2", "FilterComboBox1")))
        o.listIndex = list->currentIndex();
    if (auto *e = qobject_cast<QLineEdit *>(part("Form2", "Edit1"))) {
        o.edit1 = e->text().toStdString();
        o.caret1 = e->cursorPosition();
    }
    if (auto *e = qobject_cast<QLineEdit *>(part("Form2", "Edit2"))) {
        o.edit2 = e->text().toStdString();
        o.caret2 = e->cursorPosition();
    }
    if (shell::TForm *top = form(m_model.top()))
        if (QWidget *focus = top->focusWidget(); focus && focus != top)
            o.focus = focus->objectName().toStdString();
    return o;
}

std::string Driver::extraWindows() const
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || qobject_cast<shell::TForm *>(w))
            continue;
        // A hint resting under the pointer is not a window of the program.
        if (QLatin1String(w->metaObject()->className()) == QLatin1String("QTipLabel"))
            continue;
        return std::string("a window that should not be there: ") + w->metaObject()->className() + " '"
             + w->windowTitle().toStdString() + "' " + w->property("text").toString().toStdString();
    }
    return {};
}

std::optional<Driver::Failure> Driver::random(std::uint64_t seed, long budget)
{
    m_rng.seed(seed);
    m_replaying = false;
    m_made = 0;
    m_budget = budget;
    while (m_made < m_budget) {
        const std::string difference = runProgram();
        if (!difference.empty())
            return Failure{seed, difference, m_log};
    }
    return std::nullopt;
}

std::string Driver::replay(const std::vector<Action> &actions)
{
    m_replaying = true;
    m_replay = actions;
    m_replayAt = 0;
    const std::string difference = runProgram();
    m_replaying = false;
    return difference;
}

std::vector<Action> Driver::shrink(const std::vector<Action> &actions, const std::string &difference)
{
    // The same kind of difference: the words before the first colon.
    const std::string kind = difference.substr(0, difference.find(':'));
    auto fails = [&](const std::vector<Action> &candidate) {
        const std::string d = replay(candidate);
        return !d.empty() && d.substr(0, d.find(':')) == kind;
    };
    std::vector<Action> current = actions;
    if (!fails(current))
        return current;
    size_t parts = 2;
    while (current.size() >= 2) {
        const size_t chunk = (current.size() + parts - 1) / parts;
        bool reduced = false;
        for (size_t start = 0; start < current.size(); start += chunk) {
            // The sequence without one chunk.
            std::vector<Action> rest(current.begin(), current.begin() + long(start));
            rest.insert(rest.end(), current.begin() + long(std::min(start + chunk, current.size())), current.end());
            if (!rest.empty() && fails(rest)) {
                current = rest;
                parts = std::max<size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (parts >= current.size())
                break;
            parts = std::min(current.size(), parts * 2);
        }
    }
    return current;
}
