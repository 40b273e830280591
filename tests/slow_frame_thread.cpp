// Loaded before the program in the Wayland runs named for it: a Wayland object destroyed
// on any thread but the main one is destroyed 2 ms late. The toolkit's frame
// thread destroys a window's frame callback as the compositor answers it;
// hiding the window destroys the same callback on the main thread, and the
// two meeting once in thousands of hides is widened here into a meeting in
// nearly every hide that does not wait for the answer.

#include <atomic>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

struct wl_proxy;

// How many destroys the other threads have begun. A test that finds it
// closes a window the moment it moves, so that the hide comes inside those
// 2 ms rather than by chance.
extern "C" {
__attribute__((visibility("default"))) std::atomic<int> zakhod_frame_thread_destroys{0};
}

extern "C" void wl_proxy_destroy(wl_proxy *proxy)
{
    // The toolkit's Wayland plugin brings the library in with a dlopen of its
    // own, out of RTLD_NEXT's sight.
    using Destroy = void (*)(wl_proxy *);
    static const auto destroy = reinterpret_cast<Destroy>(
        dlsym(dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD), "wl_proxy_destroy"));
    if (syscall(SYS_gettid) != getpid()) {
        ++zakhod_frame_thread_destroys;
        usleep(2000);
    }
    destroy(proxy);
}
