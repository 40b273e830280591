#include "shell/platform/web/PageWindows.h"

#include <QtGlobal>

#include "shell/window/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <emscripten.h>

namespace shell {

namespace {

QJsonArray rectangle(const QRect &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// The component with the window's focus, by name, and what a field or a
// drop-down holds.
QJsonObject focusOf(const QWidget *window)
{
    const QWidget *focus = window->focusWidget();
    if (!focus)
        return {};
    QJsonObject described{{QStringLiteral("name"), focus->objectName()}, {QStringLiteral("text"), QString()}};
    if (const auto *field = qobject_cast<const QLineEdit *>(focus)) {
        described[QStringLiteral("text")] = field->text();
        described[QStringLiteral("cursor")] = field->cursorPosition();
    } else if (const auto *choice = qobject_cast<const QComboBox *>(focus)) {
        described[QStringLiteral("text")] = choice->currentText();
    } else if (const auto *option = qobject_cast<const QAbstractButton *>(focus); option && option->isCheckable()) {
        described[QStringLiteral("checked")] = option->isChecked();
    }
    return described;
}

// A menu's entries, each with its text and where it lies on screen.
QJsonArray entriesOf(const QMenu *menu)
{
    QJsonArray entries;
    for (QAction *action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            const QRect at = menu->actionGeometry(action).translated(menu->mapToGlobal(QPoint()));
            entries.append(QJsonObject{{QStringLiteral("text"), action->text()}, {QStringLiteral("rect"), rectangle(at)}});
        }
    }
    return entries;
}

QJsonObject describe(const QWidget *window, const QString &kind)
{
    QJsonObject described{{QStringLiteral("kind"), kind},
                          {QStringLiteral("title"), window->windowTitle()},
                          {QStringLiteral("frame"), rectangle(window->frameGeometry())},
                          {QStringLiteral("client"), rectangle(window->geometry())},
                          {QStringLiteral("active"), window == QApplication::activeWindow()},
                          {QStringLiteral("focus"), focusOf(window)}};
    if (const auto *menu = qobject_cast<const QMenu *>(window))
        described[QStringLiteral("entries")] = entriesOf(menu);
    return described;
}

QString windowsOnScreen()
{
    // Menus and hints lie over every window; the windows follow in the
    // order the window model keeps them.
    QJsonArray list;
    const QList<QWidget *> windows = WindowRegistry::instance().stacking();
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (!other->isVisible() || windows.contains(other))
            continue;
        const Qt::WindowType type = other->windowType();
        list.append(describe(other, type == Qt::Popup     ? QStringLiteral("menu")
                                    : type == Qt::ToolTip ? QStringLiteral("hint")
                                                          : QStringLiteral("other")));
    }
    for (QWidget *window : windows)
        list.append(describe(window, QStringLiteral("window")));
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Whether a press at `at` lands in a field that takes text: one that is
// enabled (a window beneath a modal one is not) and takes the focus by a
// click, in whatever window lies there on top.
bool takesTextAt(const QPoint &at)
{
    const QWidget *component = QApplication::widgetAt(at);
    return component && component->isEnabled() && component->testAttribute(Qt::WA_InputMethodEnabled)
        && (component->focusPolicy() & Qt::ClickFocus);
}

} // namespace

// The list is exported with the program; calling this keeps the linker
// from leaving this file out of the program.
void offerWindowListToPage() {}

} // namespace shell

// A plain export rather than a bound function: while a modal window's loop
// waits, asyncify would turn a bound function's answer into a promise that
// keeps waiting with it. The answer is UTF-16, which the page reads with the
// runtime's UTF16ToString, and stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char16_t *zakhod_windows()
{
    static QString answer;
    answer = shell::windowsOnScreen();
    return reinterpret_cast<const char16_t *>(answer.utf16());
}

// A phone's browser brings up its keyboard only for a focus given while the
// touch is being handled, and the toolkit handles a touch later, from its
// queue: the page asks this while the touch is still being handled, at the
// point in the page's pixels, and gives the keyboard's element the focus
// at once when the answer is 1.
extern "C" EMSCRIPTEN_KEEPALIVE int zakhod_takes_text_at(int x, int y)
{
    return shell::takesTextAt(QPoint(x, y)) ? 1 : 0;
}

