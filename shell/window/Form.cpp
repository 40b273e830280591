#include "shell/window/Form.h"

#include "shell/base/ErrorReport.h"
#include "shell/components/KeptLook.h"
#include "shell/pictures/LaterPictures.h"
#include "shell/window/Monitors.h"
#include "shell/window/Placement.h"
#include "shell/base/Platform.h"
#include "shell/window/WindowRegistry.h"
#include "shell/window/WindowsBeneath.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace shell {

namespace {

Qt::WindowFlags windowFlagsFor(TForm::BorderStyle style, bool closeBox, bool main)
{
    Qt::WindowFlags flags;
    switch (style) {
    case TForm::BorderStyle::None:
        // A dialog keeps its transient hint without a frame; a plain window would not.
        return Qt::Dialog | Qt::FramelessWindowHint;
    case TForm::BorderStyle::ToolWindow:
        flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    case TForm::BorderStyle::Dialog:
        // The main window is an ordinary window: window managers centre a
        // dialog over its owner by themselves, and it has no owner.
        flags = (main ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    }
    // Every window with a frame is of a fixed size. On Windows the toolkit
    // otherwise gives it a sizing border, which the user can drag and which
    // lets the title bar's double click and the system menu maximise it;
    // this asks for the thin dialog frame instead. Elsewhere the fixed size
    // alone keeps the window manager from resizing it.
    flags |= Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

// The C library keeps what a hidden window and its pictures gave back for
// its own next allocations, in gaps a picture's size. Once the windows
// being hidden are gone, it is returned to the system.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    static bool queued = false;
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, qApp, [] {
        queued = false;
        malloc_trim(0);
    });
#endif
}

} // namespace

TForm::TForm(const QString &resource) : QWidget(nullptr), m_resource(resource)
{
    WindowRegistry::instance().add(this);
}

void TForm::applyKind(const Design &design)
{
    setWindowFlags(windowFlagsFor(design.borderStyle, design.closeBox, WindowRegistry::instance().buildingMainWindow()));
    setFixedSize(design.clientSize);
    // A window centred by its frame asks the window manager about the frame
    // now, which works it out while the components are built. Its frame
    // depends on its kind and on its being of a fixed size, as it then is.
    if (design.screenCenter && design.borderStyle != BorderStyle::None) {
        winId();
        askFrameMarginsAhead(this);
    }
}

void TForm::applyDesign(const Design &design)
{
    m_design = design;
    setAttribute(Qt::WA_AlwaysShowToolTips);
    keepLookWhenDisabled(this);
    if (readsRightToLeft(m_design.biDiMode, QLocale::system()))
        readRightToLeft();
}

TForm::~TForm()
{
    // Hidden here, as QWidget's destructor would hide it without waiting.
    if (isVisible())
        hide();
    WindowRegistry::instance().remove(this);
}

void TForm::setVisible(bool visible)
{
    if (!visible && isVisible())
        platform().beforeHide(windowHandle());
    QWidget::setVisible(visible);
}

void TForm::focusMoved(QWidget *now)
{
    if (!now)
        return;
    // A late activation of a window already hidden again moves its focus;
    // that is not the component the user left it on.
    if (auto *form = qobject_cast<TForm *>(now->window()); form && form != now && form->isVisible())
        form->m_lastFocus = now;
}

void TForm::makeMainWindow()
{
    setWindowFlags(windowFlagsFor(m_design.borderStyle, m_design.closeBox, true));
}

bool TForm::readsRightToLeft(BiDiMode mode, const QLocale &locale)
{
    return mode == BiDiMode::RightToLeftNoAlign && locale.textDirection() == Qt::RightToLeft;
}

void TForm::ShowModal()
{
    // 1. Refuse a window that is on screen, disabled or already modal.
    if (isVisible() || !isEnabled() || m_modal)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    // 2. Release any mouse capture.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // 3. Mark the window and remember the active window and focus.
    m_modal = true;
    m_closeRequested = false;
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    WindowRegistry &registry = WindowRegistry::instance();
    QWidget *beneath = registry.topWindow();
    // 4. Disable every other window on screen.
    WindowsBeneath beneathThis(QList<QWidget *>(registry.windows()), this);
    const auto giveBack = [&] {
        beneathThis.giveBack();
        if (active)
            active->activateWindow();
        if (focus)
            focus->setFocus(Qt::ActiveWindowFocusReason);
        m_modal = false;
    };
    // In a web page a picture of the window may still be on its way: the
    // window opens once it has arrived, never without it, and the windows
    // beneath take no input meanwhile, as if it were open.
    if (!awaitLaterPictures(this)) {
        giveBack();
        return;
    }
    // A hint shown over a window beneath goes with its input.
    QToolTip::hideText();
    registry.pushModal(this);
    // 5. Show it on top of the window beneath, whose dialog it is.
    winId();
    if (windowHandle())
        windowHandle()->setTransientParent(beneath && beneath->windowHandle() ? beneath->windowHandle() : nullptr);
    showPlaced();
    // 6. Run until closed or until the program ends. Input that comes after
    //    a close mark waits until the mark is seen (HeldInput).
    while (!m_closeRequested) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (registry.endRequested())
            m_closeRequested = true;
    }
    // 7. Hide it and give the windows beneath back their input. The focused
    //    component is remembered for the next opening even if the window
    //    never became the active one.
    if (QWidget *held = focusWidget(); held && held != this)
        m_lastFocus = held;
    hideAndRelease();
    registry.popModal(this);
    giveBack();
    m_closeRequested = false;
}

void TForm::Close()
{
    if (m_modal) {
        m_closeRequested = true;
        if (auto *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    } else if (WindowRegistry::instance().mainWindow() == this) {
        WindowRegistry::instance().requestEnd();
    } else {
        hideAndRelease();
    }
}

void TForm::hideAndRelease()
{
    if (isVisible())
        m_leftAt = geometry().topLeft();
    m_frameWatch.hiding(this);
    hide();
    // A hidden window keeps the image it was last drawn into, as large as
    // the window. It is given back here and drawn afresh at the next show.
    if (QBackingStore *store = backingStore())
        store->resize(QSize(1, 1));
    giveBackFreedMemory();
}

QWidget *TForm::focusTarget() const
{
    if (m_lastFocus && m_lastFocus->isEnabled() && m_lastFocus->isVisibleTo(this)
        && m_lastFocus->focusPolicy() != Qt::NoFocus)
        return m_lastFocus;
    for (QWidget *widget : m_design.tabOrder)
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this))
            return widget;
    return nullptr;
}

void TForm::showPlaced()
{
    // Some window managers put a window they let go of where its frame
    // was, as if the frame had been taken away from around it; it comes
    // back where the user left it all the same, unless the monitors have
    // changed meanwhile so that it would not stand whole on them there.
    bool byGravity = false;
    if (!m_placed)
        byGravity = placeForFirstShow();
    else if (m_leftAt)
        setGeometry(QRect(*m_leftAt + shiftOntoMonitors(monitorRects(), outerRectAt(*m_leftAt)), size()));
    QWidget *target = focusTarget();
    m_frameWatch.show(this, byGravity);
    raise();
    activateWindow();
    if (target)
        target->setFocus(Qt::ActiveWindowFocusReason);
    else if (QWidget *held = focusWidget())
        held->clearFocus();
}

QRect TForm::outerRectAt(const QPoint &client)
{
    // The frame of its kind as last drawn, turned from the frame's pixels
    // into the window's units, rounded up.
    QMargins frame;
    if (m_design.borderStyle != BorderStyle::None)
        frame = predictFrameMargins(this).value_or(QMargins());
    const qreal ratio = framePixelsPerUnit(this);
    const auto units = [ratio](int pixels) { return int(std::ceil(pixels / ratio)); };
    return QRect(client, size()).marginsAdded(
        QMargins(units(frame.left()), units(frame.top()), units(frame.right()), units(frame.bottom())));
}

void TForm::prepare()
{
    winId();
    if (m_design.borderStyle != BorderStyle::None)
        predictFrameMargins(this);
}

bool TForm::placeForFirstShow()
{
    m_placed = true;
    if (!m_design.screenCenter) {
        move(m_design.position);
        return false;
    }
    // The dial-up window opens on the primary monitor, and every other window
    // on the monitor of the window that opens it.
    const QRect screen = monitorForWindowOpenedBy(windowHandle() ? windowHandle()->transientParent() : nullptr);
    if (screen.isEmpty())
        return false;
    winId();
    const std::optional<QMargins> frame =
        m_design.borderStyle == BorderStyle::None ? QMargins() : predictFrameMargins(this);
    if (m_design.borderStyle != BorderStyle::None)
        m_frameWatch.learnNextFrame();
    // A window on screen is never moved by the program: where the frame is
    // not known beforehand, the window manager centres it by the frame it
    // draws.
    if (!frame) {
        setGeometry(QRect(gravityCentredClientPosition(screen, m_design.clientSize), m_design.clientSize));
        return true;
    }
    setGeometry(QRect(centredClientPosition(screen, m_design.clientSize, *frame, framePixelsPerUnit(this)),
                      m_design.clientSize));
    return false;
}

void TForm::readRightToLeft()
{
    // The texts read right to left, and nothing else changes: every
    // component keeps its place, its sides and its left alignment. Labels,
    // buttons, check boxes and the list's own text are drawn by the style,
    // which asks the window; the kinds that lay out their text themselves
    // are told by the loader (ComponentKind::readRightToLeft). The title
    // starts with a right-to-left mark, so the window manager reads it that
    // way too.
    m_rightToLeftReading = true;
    setWindowTitle(QChar(0x200F) + windowTitle());
}

void TForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        keepLookWhenDisabled(this);
    if (!lookKeptThrough(event, this))
        QWidget::changeEvent(event);
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The close box of a window beneath a modal one, and the one a window
    // manager draws on a window that has none, do nothing.
    event->ignore();
    if (!isEnabled() || !m_design.closeBox || !isVisible())
        return;
    invoke([this] { Close(); });
}

void TForm::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_design.popupMenu && isEnabled()) {
        m_design.popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    event->ignore();
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    // The menu key and Shift+F10 open the window's menu at the focused
    // component, or a field's own menu in a field. The keys reach the
    // window when the focused component has no use for them; beneath a
    // modal window they reach nothing.
    const bool menuKey = event->key() == Qt::Key_Menu
                      || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    QWidget *at = focusWidget() ? focusWidget() : this;
    const QPoint centre = at->rect().center();
    if (auto *field = qobject_cast<QLineEdit *>(at)) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, field->mapToGlobal(centre));
        QCoreApplication::sendEvent(field, &menu);
    } else if (m_design.popupMenu) {
        m_design.popupMenu->popup(at->mapToGlobal(centre));
    }
}

bool TForm::event(QEvent *event)
{
    // A window manager may activate a disabled window when its frame is
    // clicked; the modal window above it takes the activation back.
    if (event->type() == QEvent::WindowActivate && !isEnabled())
        WindowRegistry::instance().raiseTopModal();
    return QWidget::event(event);
}

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    m_frameWatch.nativeEvent(this, eventType, message);
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace shell
