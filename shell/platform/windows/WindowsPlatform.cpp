#include "shell/platform/windows/WindowsPlatform.h"

#include "shell/platform/windows/LostKeyReleases.h"

#include <QWidget>

#include <qt_windows.h>

namespace shell {

void chooseFontEngine()
{
    // The faces built into the executable are drawn by FreeType, as they
    // are on Linux, not by the system's font engine: Wine's GDI refuses its
    // own bitmap dialog face when it comes from memory, and the toolkit's
    // GDI engine cannot read that face's character map. FreeType reads the
    // faces as they are, so every window keeps its look. A platform the
    // user chose is left alone.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

void WindowsPlatform::applicationMade()
{
    mendLostKeyReleases();
}

std::optional<QMargins> WindowsPlatform::frameEstimate(QWidget *window)
{
    // The toolkit's own estimate takes off an invisible sizing border at
    // the sides and bottom, which a dialog frame under Wine has not: its
    // margins come out a pixel below nothing. Wine keeps the client area
    // where Windows would have it and lets the window manager draw the
    // frame around it; openbox's dialog frame is thinner than Windows' all
    // round, by as much at the top as at the bottom, so the outer rectangle
    // is centred there as well.
    // FIXME: Windows 10 and later draw part of a frame invisible; where its
    // visible edge lies on a dialog frame has not been measured on Windows
    // itself, so there the window may stand a few pixels off the middle.
    if (const auto hwnd = reinterpret_cast<HWND>(window->winId())) {
        RECT frame{};
        if (AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                                     DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), GetDpiForWindow(hwnd)))
            return QMargins(int(-frame.left), int(-frame.top), int(frame.right), int(frame.bottom));
    }
    return QMargins();
}

qreal WindowsPlatform::framePixelsPerUnit(QWidget *window)
{
    return window->devicePixelRatioF();
}

} // namespace shell
