#include "shell/app/Application.h"

#include "shell/app/Accessibility.h"
#include "shell/base/ErrorReport.h"
#include "shell/fonts/Fonts.h"
#include "shell/window/Form.h"
#include "shell/base/Input.h"
#include "shell/pictures/LaterPictures.h"
#include "shell/window/Monitors.h"
#include "shell/pictures/PictureStore.h"
#include "shell/base/Platform.h"
#include "shell/app/ProgramStyle.h"
#include "shell/window/WindowRegistry.h"

#include <QApplication>
#include <QEventLoop>
#include <QEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace shell {

TApplication *Application = nullptr;

namespace {

QEvent::Type buildRequestType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

TApplication::TApplication()
{
    Application = this;
    WindowRegistry::instance().forgetEndRequest();
    setReportTitle([this] { return Title; });
    connect(&WindowRegistry::instance(), &WindowRegistry::ending, this, [this] {
        if (m_running)
            QCoreApplication::exit(0);
    });
}

TApplication::~TApplication()
{
    DestroyForms();
    WindowRegistry::instance().forgetEndRequest();
    if (Application == this) {
        Application = nullptr;
        setReportTitle(nullptr);
    }
}

void TApplication::Initialize()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(defaultFont());
    QApplication::setStyle(createProgramStyle());
    installAccessibility();
    qApp->installEventFilter(&m_input);
    qApp->installEventFilter(&m_longPress);
    platform().holdHides();

    // The program speaks Russian whatever the desktop's language, so the
    // toolkit's own texts (a field's context menu, say) do too.
    static QTranslator toolkit;
    if (toolkit.isEmpty() && toolkit.load(QStringLiteral(":/translations/qtbase_ru.qm")))
        QCoreApplication::installTranslator(&toolkit);

    try {
        for (const QImage &image : decodeIcon(builtInBytes(QStringLiteral("globe.ico")).bytes))
            m_icon.addPixmap(QPixmap::fromImage(image));
    } catch (const PictureError &e) {
        throw LoadError(QStringLiteral("MAINICON"), 0, QStringLiteral("globe.ico"), QString::fromUtf8(e.what()));
    }
    QApplication::setWindowIcon(m_icon);

    connect(qApp, &QApplication::focusChanged, this, [](QWidget *, QWidget *now) { TForm::focusMoved(now); });
    if (!platform().keepsWindowsInView())
        keepWindowsOnMonitors(this);
}

TForm *TApplication::build(const std::function<TForm *()> &make)
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.setBuildingMainWindow(!mainForm());
    const auto built = qScopeGuard([&registry] { registry.setBuildingMainWindow(false); });
    return make();
}

void TApplication::adopt(TForm *form)
{
    m_created << form;
    WindowRegistry &registry = WindowRegistry::instance();
    if (!registry.mainWindow()) {
        registry.setMainWindow(form);
        form->makeMainWindow();
    }
}

int TApplication::Run()
{
    TForm *main = mainForm();
    if (!main)
        return 0;
    main->setWindowIconText(Title);
    if (!m_pending.empty()) {
        qApp->installEventFilter(this);
        // Should the window never reach the screen, they are built anyway.
        QTimer::singleShot(1000, this, [this] { buildPendingForms(); });
    }
    main->showPlaced();
    m_running = true;
    platform().runMainLoop();
    m_running = false;
    qApp->removeEventFilter(this);
    return m_broken ? 1 : 0;
}

void TApplication::buildPendingForms(std::size_t count)
{
    // The main window has been painted, or is about to be used: what only
    // later windows show is fetched from now on.
    fetchLaterPictures();
    if (m_pending.empty())
        return;
    // Taken off the list before they are built, so that a call while they
    // are being built finds only the others.
    const auto end = m_pending.begin() + std::ptrdiff_t(std::min(count, m_pending.size()));
    const std::vector<std::function<void()>> now(std::make_move_iterator(m_pending.begin()),
                                                 std::make_move_iterator(end));
    m_pending.erase(m_pending.begin(), end);
    try {
        for (const auto &create : now)
            create();
        if (!m_pending.empty())
            return;
        qApp->removeEventFilter(this);
        TForm *main = mainForm();
        for (TForm *form : m_created)
            if (form && form != main)
                form->prepare();
    } catch (const std::exception &error) {
        m_broken = true;
        WindowRegistry::instance().markEnded();
        if (TForm *main = mainForm())
            main->hide();
        reportLoadError(error);
        QCoreApplication::exit(1);
    }
}

bool TApplication::eventFilter(QObject *watched, QEvent *event)
{
    TForm *main = mainForm();
    if (watched == main && event->type() == QEvent::Paint && !m_buildQueued && main->windowHandle()
        && main->windowHandle()->isExposed()) {
        // Built from the event loop once this paint has reached the screen,
        // after anything else already waiting there. A window may be painted
        // before the display server shows it; that paint does not count.
        m_buildQueued = true;
        platform().afterHostFrame([application = QPointer<TApplication>(this)] {
            if (application)
                application->requestBuild();
        });
        return false;
    }
    if (!isUserAction(event->type()))
        return false;
    buildPendingForms();
    // With a window missing, no handler may run: input to the windows is
    // dropped (the error report still takes its own).
    return m_broken && watched->isWidgetType() && qobject_cast<TForm *>(static_cast<QWidget *>(watched)->window());
}

void TApplication::requestBuild()
{
    QCoreApplication::postEvent(this, new QEvent(buildRequestType()), Qt::LowEventPriority);
}

bool TApplication::event(QEvent *event)
{
    if (event->type() != buildRequestType())
        return QObject::event(event);
    // Where the host draws and takes input between turns, each turn comes
    // from a timer of its own, which gives the host one; input meanwhile
    // builds the rest at once.
    buildPendingForms(platform().hiddenWindowsPerTurn());
    if (!m_pending.empty())
        QTimer::singleShot(1, this, &TApplication::requestBuild);
    return true;
}

void TApplication::DestroyForms()
{
    while (!m_created.isEmpty())
        delete m_created.takeLast();
    for (const auto &forget : m_forget)
        forget();
    m_forget.clear();
    WindowRegistry::instance().setMainWindow(nullptr);
}

void TApplication::Terminate()
{
    WindowRegistry::instance().requestEnd();
}

bool TApplication::terminated()
{
    return WindowRegistry::instance().endRequested();
}

TForm *TApplication::mainForm()
{
    return qobject_cast<TForm *>(WindowRegistry::instance().mainWindow());
}

QList<TForm *> TApplication::forms()
{
    QList<TForm *> forms;
    for (QWidget *window : WindowRegistry::instance().windows())
        if (auto *form = qobject_cast<TForm *>(window))
            forms << form;
    return forms;
}

} // namespace shell
