#pragma once

#include "shell/base/Platform.h"

namespace shell {

// A web page. The program runs on the browser's one thread and the page is
// its desktop: the toolkit draws the frames itself, nothing places the
// windows but the program, and the page's script asks after them.
class WebPlatform : public Platform
{
public:
    void applicationMade() override;
    void runMainLoop() override;
    void giveHostATurn() override;
    void afterHostFrame(std::function<void()> then) override;
    std::size_t hiddenWindowsPerTurn() const override { return 1; }
    void ended(int status) override;
    std::optional<QMargins> frameEstimate(QWidget *window) override;
    void show(QWidget *window) override;
    bool keysGoToLastActivated() const override { return true; }
    bool keepsWindowsInView() const override { return true; }
};

} // namespace shell
