#include "shell/platform/windows/LostKeyReleases.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <qt_windows.h>

namespace shell {

namespace {

// The toolkit pairs each key press with its release; a press that comes
// while it still holds an unreleased one of the same key counts as the key
// repeating. Under Wine the release of a key that closed the window holding
// the keyboard can go to no window at all (the X server sends it while no
// window has the focus), so the next press of that key, Enter on the next
// window for one, arrived as a repeat. A press whose previous-state bit is
// clear is a new press: the release the toolkit missed is sent to the same
// window just before it. With no unreleased press on record the toolkit
// ignores that release, so nothing changes where nothing was lost.
class LostKeyReleases : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        const bool press = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
        constexpr LPARAM wasDown = LPARAM(1) << 30, released = LPARAM(1) << 31;
        if (press && !(msg->lParam & wasDown) && !isModifier(msg->wParam))
            SendMessageW(msg->hwnd, msg->message == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP, msg->wParam,
                         msg->lParam | wasDown | released);
        return false;
    }

private:
    static bool isModifier(WPARAM key)
    {
        switch (key) {
        case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void mendLostKeyReleases()
{
    static LostKeyReleases filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

} // namespace shell
