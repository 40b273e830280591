#include "shell/platform/unix/UnixDesktop.h"

#include "shell/platform/unix/EndSignals.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace shell {

void UnixDesktop::applicationMade()
{
    endOnSignals();
}

// Data that is not part of a loaded file (a resource registered from
// memory) would come back as zeros, so it stays. Only Linux is known to
// read such pages back from the file.
void UnixDesktop::giveBackReadPages([[maybe_unused]] const uchar *from, [[maybe_unused]] const uchar *to)
{
#ifdef Q_OS_LINUX
    Dl_info loaded;
    if (!dladdr(from, &loaded) || !loaded.dli_fbase)
        return;
    static const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(from) + page - 1) & ~(page - 1);
    const uintptr_t end = uintptr_t(to) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
#endif
}

} // namespace shell
