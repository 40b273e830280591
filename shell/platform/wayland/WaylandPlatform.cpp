#include "shell/platform/wayland/WaylandPlatform.h"

#include "shell/platform/wayland/FrameAnswer.h"

namespace shell {

void WaylandPlatform::beforeHide(QWindow *window)
{
    awaitFrameAnswer(window);
}

void WaylandPlatform::holdHides()
{
    holdHidesForFrameAnswers();
}

void WaylandPlatform::awaitSystemReading()
{
    awaitCompositorReading();
}

} // namespace shell
