#pragma once

#include "shell/base/Platform.h"

namespace shell {

// Windows, and Wine on an X display. The system works a window's frame
// out from the window's style, in the screen's pixels.
class WindowsPlatform : public Platform
{
public:
    void applicationMade() override;
    std::optional<QMargins> frameEstimate(QWidget *window) override;
    qreal framePixelsPerUnit(QWidget *window) override;
};

// Picks the toolkit's FreeType engine for the built-in faces. Called before
// the toolkit starts.
void chooseFontEngine();

} // namespace shell
