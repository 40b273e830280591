#include "Application.h"

#include "Accessibility.h"
#include "Fonts.h"
#include "Form.h"
#include "Pictures.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <cstdio>

namespace shell {

TApplication *Application = nullptr;

namespace {

const QEvent::Type EndRequest = QEvent::Type(QEvent::User + 1);
const QEvent::Type BuildRequest = QEvent::Type(QEvent::User + 2);

// The toolkit's style with the program's own rules on top.
class ProgramStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Tooltips appear after the pointer has rested for half a second.
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        // A drop-down list opens as a list below its field, not as a menu
        // over it.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        drawInUse(option, widget, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        drawInUse(option, widget, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        drawInUse(option, widget, [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
    }

    // In a window that reads right to left, texts the style draws keep
    // their place and alignment but read right to left.
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        const auto *widget = dynamic_cast<const QWidget *>(painter->device());
        const auto *form = widget ? qobject_cast<const TForm *>(widget->window()) : nullptr;
        if (form && form->readsRightToLeftText())
            flags = (flags & ~Qt::TextForceLeftToRight) | Qt::TextForceRightToLeft | Qt::AlignAbsolute;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }

private:
    // A window beneath a modal one is disabled, so that it takes no input,
    // but it keeps the look it had in use (its palette does the same for
    // colours). Nothing else in the windows is ever disabled. It shows no
    // hover either: the pointer is not its to have.
    template<class Draw>
    static void drawInUse(const QStyleOption *option, const QWidget *widget, Draw draw)
    {
        if (!option || !widget || widget->isEnabled() || !qobject_cast<const TForm *>(widget->window())) {
            draw();
            return;
        }
        // The option is the caller's, lent for this call; it is given back as it came.
        auto *lent = const_cast<QStyleOption *>(option);
        const QStyle::State state = lent->state;
        lent->state = (state | State_Enabled) & ~State_MouseOver;
        draw();
        lent->state = state;
    }
};

// A press, a key or a menu request: what can start a handler. The pointer
// merely passing over a window is not.
bool isUserAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace

TApplication::TApplication()
{
    Application = this;
}

TApplication::~TApplication()
{
    DestroyForms();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(defaultFont());
    QApplication::setStyle(new ProgramStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    installAccessibility();
    qApp->installEventFilter(&m_input);

    // The program speaks Russian whatever the desktop's language, so the
    // toolkit's own texts (a field's context menu, say) do too.
    static QTranslator toolkit;
    if (toolkit.isEmpty() && toolkit.load(QStringLiteral(":/translations/qtbase_ru.qm")))
        QCoreApplication::installTranslator(&toolkit);

    try {
        for (const QImage &image : resourcePicture(QStringLiteral("globe.ico")).images)
            m_icon.addPixmap(QPixmap::fromImage(image));
    } catch (const PictureError &e) {
        throw LoadError(QStringLiteral("MAINICON"), 0, QStringLiteral("globe.ico"), QString::fromUtf8(e.what()));
    }
    QApplication::setWindowIcon(m_icon);

    connect(qApp, &QApplication::focusChanged, this, [](QWidget *, QWidget *now) {
        if (!now)
            return;
        // A late activation of a window already hidden again moves its
        // focus; that is not the component the user left it on.
        if (auto *form = qobject_cast<TForm *>(now->window()); form && form != now && form->isVisible())
            form->m_lastFocus = now;
    });
}

void TApplication::adopt(TForm *form)
{
    m_created << form;
    if (!m_main) {
        m_main = form;
        form->makeMainWindow();
    }
}

int TApplication::Run()
{
    if (!m_main)
        return 0;
    m_main->setWindowIconText(Title);
    if (!m_pending.empty()) {
        qApp->installEventFilter(this);
        // Should the window never reach the screen, they are built anyway.
        QTimer::singleShot(1000, this, &TApplication::buildPendingForms);
    }
    m_main->showPlaced();
    m_running = true;
    QApplication::exec();
    m_running = false;
    qApp->removeEventFilter(this);
    return m_broken ? 1 : 0;
}

void TApplication::buildPendingForms()
{
    if (m_pending.empty())
        return;
    const auto pending = std::move(m_pending);
    m_pending.clear();
    try {
        for (const auto &create : pending)
            create();
        qApp->removeEventFilter(this);
        for (TForm *form : m_created)
            if (form != m_main)
                form->prepare();
    } catch (const std::exception &error) {
        m_broken = true;
        m_terminated = true;
        if (m_main)
            m_main->hide();
        reportLoadError(error);
        QCoreApplication::exit(1);
    }
}

bool TApplication::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main && event->type() == QEvent::Paint && !m_buildQueued && m_main->windowHandle()
        && m_main->windowHandle()->isExposed()) {
        // Built from the event loop once this paint has reached the screen,
        // after anything else already waiting there. A window may be painted
        // before the display server shows it; that paint does not count.
        m_buildQueued = true;
        QCoreApplication::postEvent(this, new QEvent(BuildRequest), Qt::LowEventPriority);
        return false;
    }
    if (!isUserAction(event->type()))
        return false;
    buildPendingForms();
    // With a window missing, no handler may run: input to the windows is
    // dropped (the error report still takes its own).
    return m_broken && watched->isWidgetType() && qobject_cast<TForm *>(static_cast<QWidget *>(watched)->window());
}

void TApplication::reportLoadError(const std::exception &error)
{
    std::fprintf(stderr, "zakhod: %s\n", error.what());
    QMessageBox::critical(nullptr, QStringLiteral("zakhod"), QString::fromUtf8(error.what()));
}

void TApplication::DestroyForms()
{
    while (!m_created.isEmpty())
        delete m_created.takeLast();
    for (const auto &forget : m_forget)
        forget();
    m_forget.clear();
    m_main = nullptr;
}

void TApplication::Terminate()
{
    if (Application)
        QCoreApplication::postEvent(Application, new QEvent(EndRequest));
}

bool TApplication::event(QEvent *event)
{
    if (event->type() == BuildRequest) {
        buildPendingForms();
        return true;
    }
    if (event->type() != EndRequest)
        return QObject::event(event);
    // Every modal loop sees this after the event and unwinds, innermost
    // first; the main loop ends when control is back in it.
    m_terminated = true;
    if (m_running)
        QCoreApplication::exit(0);
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    return true;
}

bool TApplication::terminated()
{
    return Application && Application->m_terminated;
}

TForm *TApplication::mainForm()
{
    return Application ? Application->m_main : nullptr;
}

const QList<TForm *> &TApplication::forms()
{
    static const QList<TForm *> none;
    return Application ? Application->m_forms : none;
}

void TApplication::invoke(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const EInvalidOperation &e) {
        ShowException(e.text);
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

QString TApplication::reportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void TApplication::ShowException(const QString &message)
{
    QWidget *parent = QApplication::activeWindow();
    if (parent && !parent->isEnabled())
        parent = nullptr;
    QMessageBox box(QMessageBox::Critical, Application ? Application->Title : QString(), reportText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}

void TApplication::registerForm(TForm *form)
{
    if (Application)
        Application->m_forms << form;
}

void TApplication::unregisterForm(TForm *form)
{
    if (!Application)
        return;
    Application->m_forms.removeAll(form);
    Application->m_modal.removeAll(form);
    Application->m_created.removeAll(form);
    if (Application->m_main == form)
        Application->m_main = nullptr;
}

void TApplication::pushModal(TForm *form)
{
    if (!Application)
        return;
    Application->m_modal << form;
    Application->m_input.windowsChanged();
}

void TApplication::popModal(TForm *form)
{
    if (!Application)
        return;
    Application->m_modal.removeAll(form);
    Application->m_input.windowsChanged();
}

TForm *TApplication::topWindow()
{
    if (!Application)
        return nullptr;
    return Application->m_modal.isEmpty() ? Application->m_main : Application->m_modal.last();
}

QList<TForm *> TApplication::stacking()
{
    QList<TForm *> windows;
    if (!Application)
        return windows;
    for (auto it = Application->m_modal.crbegin(); it != Application->m_modal.crend(); ++it)
        if ((*it)->isVisible())
            windows << *it;
    if (Application->m_main && Application->m_main->isVisible() && !windows.contains(Application->m_main))
        windows << Application->m_main;
    return windows;
}

void TApplication::raiseTopModal()
{
    if (!Application || Application->m_modal.isEmpty())
        return;
    TForm *top = Application->m_modal.last();
    top->raise();
    top->activateWindow();
}

QString fromCp1251(const char *text)
{
    // The upper half of code page 1251; 0x98 is unassigned.
    static const char16_t upper[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
        0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
        0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
        0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
        0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    };
    QString out;
    for (const char *p = text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80)
            out += QChar(byte);
        else if (byte >= 0xC0)
            out += QChar(char16_t(0x0410 + (byte - 0xC0)));
        else
            out += QChar(upper[byte - 0x80]);
    }
    return out;
}

} // namespace shell
