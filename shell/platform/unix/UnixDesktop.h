#pragma once

#include "shell/base/Platform.h"

namespace shell {

// A Unix desktop, whatever shows the windows: the end signals become the
// program's end request, and pages of the executable already read go back
// to the system.
class UnixDesktop : public Platform
{
public:
    void applicationMade() override;
    void giveBackReadPages(const uchar *from, const uchar *to) override;
};

} // namespace shell
