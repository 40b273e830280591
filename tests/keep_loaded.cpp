// Loaded before the program in the sanitizer build's Wayland runs: a
// library the program opened stays loaded to the end. The toolkit's Wayland
// client opens a graphics driver (Mesa's, through EGL) and unloads it at
// exit; the memory the driver still holds then lies in no loaded module,
// and LeakSanitizer reports it as the program's leak, from an unknown
// module, which no suppression can name. Kept loaded, the driver's own data
// still points at it, and a leak that is real is reported with its module.
extern "C" int dlclose(void *)
{
    return 0;
}
