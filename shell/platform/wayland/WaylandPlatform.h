#pragma once

#include "shell/platform/unix/UnixDesktop.h"

namespace shell {

// A native Wayland compositor. It places the windows and tells the
// program nothing of where they stand; a window is hidden only once the
// compositor has answered its last frame (FrameAnswer.cpp says why).
class WaylandPlatform : public UnixDesktop
{
public:
    void beforeHide(QWindow *window) override;
    void holdHides() override;
    void awaitSystemReading() override;
    bool knowsWindowPlaces() const override { return false; }
};

} // namespace shell
