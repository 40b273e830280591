#include "shell/platform/web/PageDesktop.h"

#include "shell/window/Monitors.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>

namespace shell {

void followPageResizes()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The browser resizes a page in steps, and now and then to nothing for
    // a moment as it lays the page out anew: the windows move once the size
    // has held for a while, from where the desktop last stood still.
    constexpr int SettledMs = 150;
    auto *settled = new QTimer(screen);
    settled->setSingleShot(true);
    settled->setInterval(SettledMs);
    QObject::connect(screen, &QScreen::geometryChanged, settled, qOverload<>(&QTimer::start));
    QObject::connect(settled, &QTimer::timeout, screen, [screen, before = screen->geometry()]() mutable {
        const QRect now = screen->geometry();
        if (now.isEmpty())
            return;
        moveWindowsWithDesktop(before, now);
        before = now;
    });
}

} // namespace shell
