#pragma once

#include <QMargins>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QByteArray;
class QWidget;
class QWindow;

namespace shell {

// What the program asks of the system its windows are shown on, where
// systems differ: an X11 display with its window manager, a native Wayland
// compositor, a web page, Windows. Every default does what the toolkit
// does by itself, so a system that needs nothing more overrides nothing.
// Each system's side lives in a folder of its own under shell/platform/;
// the application chooses the one it runs on once the toolkit has started
// (app/PlatformChoice.cpp).
class Platform
{
public:
    virtual ~Platform();

    // The program has made its application object: the system's own
    // watching of the program (the signals that end it, the keys it loses,
    // the page that asks after its windows) starts.
    virtual void applicationMade() {}
    // The main loop, until the program asks it to end.
    virtual void runMainLoop();
    // Start-up is long enough to be done in steps: between two of them the
    // host may draw and answer what it must (a browser does; a desktop
    // needs nothing).
    virtual void giveHostATurn() {}
    // Calls `then` once what the program has painted is on screen: a
    // browser puts it there at its next frame; on a desktop it is on its
    // way already, and `then` is called at once.
    virtual void afterHostFrame(std::function<void()> then) { then(); }
    // How many of the hidden windows start-up builds in one turn of the
    // event loop once the main window is on screen: a host that draws and
    // takes input between turns (a browser) gets a turn after each.
    virtual std::size_t hiddenWindowsPerTurn() const { return SIZE_MAX; }
    // The program has ended with `status` and its windows are gone.
    virtual void ended([[maybe_unused]] int status) {}

    // The frame the system will put around `window`, before the window is
    // first shown; nothing when it gives no estimate. A system that places
    // windows itself and draws no frame of its own has none.
    virtual std::optional<QMargins> frameEstimate([[maybe_unused]] QWidget *window) { return QMargins(); }
    // Asks for the estimate of `window`'s frame now, so that the system can
    // work it out while the window is still being built.
    virtual void askFrameEstimateAhead([[maybe_unused]] QWidget *window) {}
    // The frame the system reports around `window` since it last showed
    // it, if it has reported one.
    virtual std::optional<QMargins> reportedFrame([[maybe_unused]] QWidget *window) { return std::nullopt; }
    // Whether a native event of `window` may bring a frame report: the
    // window was mapped, or its frame was set.
    enum class FrameNews { None, Mapped, Extents };
    virtual FrameNews frameNews([[maybe_unused]] QWidget *window, [[maybe_unused]] const QByteArray &eventType,
                                [[maybe_unused]] void *message)
    {
        return FrameNews::None;
    }
    // How many of a frame's pixels make one unit of the window's places.
    virtual qreal framePixelsPerUnit([[maybe_unused]] QWidget *window) { return 1.0; }

    // Shows `window` where it was placed.
    virtual void show(QWidget *window);
    // Shows `window` for the first time so that the system centres its
    // frame's middle where the middle of the client area was asked to be;
    // a system without such a hint shows it as it is.
    virtual void showWithCentreGravity(QWidget *window);
    // Puts back the gravity the toolkit gives `window`, once the system has
    // placed it.
    virtual void endCentreGravity([[maybe_unused]] QWidget *window) {}

    // Called right before `window` is asked to be the active one, as the
    // answer to what the user just did.
    virtual void beforeActivation([[maybe_unused]] QWidget *window) {}
    // The program's window that has the keyboard, as the system sees it.
    virtual QWidget *windowWithKeyboard();

    // Returns once `window` may be hidden without harm.
    virtual void beforeHide([[maybe_unused]] QWindow *window) {}
    // From now on the toolkit's own hiding of every window (its lists,
    // hints, menus and message boxes among them) waits as beforeHide() does.
    // Called once the application object exists, before any window is shown.
    virtual void holdHides() {}
    // Returns once the system has read all the program has asked of it:
    // called last, before the program ends.
    virtual void awaitSystemReading() {}

    // Whether the program can tell where its windows stand on the screen,
    // and so which of them lies under a point.
    virtual bool knowsWindowPlaces() const { return true; }
    // Whether keys go to the window the system last activated, rather than
    // to the window that has the keyboard.
    virtual bool keysGoToLastActivated() const { return false; }
    // Whether a held key comes as pairs of release and press with one
    // timestamp, which the toolkit does not always mark as a repeat.
    virtual bool heldKeysComeAsPairs() const { return false; }
    // Gives back the whole pages between `from` and `to` of the executable's
    // own data once they have been read: the process no longer holds them,
    // and read again they come back from the file. Where the system cannot
    // do that safely, they stay.
    virtual void giveBackReadPages([[maybe_unused]] const uchar *from, [[maybe_unused]] const uchar *to) {}
    // Whether the system keeps the windows in view by itself when the
    // screen changes, so that the program need not.
    virtual bool keepsWindowsInView() const { return false; }
};

// The system the program runs on, made at its first use once the toolkit
// has started; before that, the defaults.
Platform &platform();

} // namespace shell
