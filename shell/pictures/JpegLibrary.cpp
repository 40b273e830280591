#include "shell/pictures/JpegLibrary.h"

#include "shell/pictures/PictureError.h"

#include <string>
#include <type_traits>

#ifdef ZAKHOD_JPEG_LIBRARY
#include <dlfcn.h>
#endif

namespace shell {

#ifdef ZAKHOD_JPEG_LIBRARY

// The dial-up window has no JPEG picture, and most runs never show one, so
// libjpeg is not among the libraries the program starts with: the dynamic
// loader would map and relocate it, and search it for symbols it does not
// have, before the first window is drawn.
const JpegLibrary &jpegLibrary()
{
    struct Loaded
    {
        JpegLibrary entries{};
        std::string fault;
    };
    static const Loaded loaded = [] {
        Loaded result;
        void *library = dlopen(ZAKHOD_JPEG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            result.fault = dlerror();
            return result;
        }
        const auto entry = [&](auto &slot, const char *name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
            if (!slot && result.fault.empty())
                result.fault = std::string("no ") + name;
        };
        JpegLibrary &e = result.entries;
        entry(e.stdError, "jpeg_std_error");
        entry(e.createDecompress, "jpeg_CreateDecompress");
        entry(e.memorySource, "jpeg_mem_src");
        entry(e.readHeader, "jpeg_read_header");
        entry(e.startDecompress, "jpeg_start_decompress");
        entry(e.readScanlines, "jpeg_read_scanlines");
        entry(e.finishDecompress, "jpeg_finish_decompress");
        entry(e.destroyDecompress, "jpeg_destroy_decompress");
        return result;
    }();
    if (!loaded.fault.empty())
        throw PictureError("JPEG: cannot load " ZAKHOD_JPEG_LIBRARY ": " + loaded.fault);
    return loaded.entries;
}

#else

const JpegLibrary &jpegLibrary()
{
    static const JpegLibrary linked{&jpeg_std_error,        &jpeg_CreateDecompress, &jpeg_mem_src,
                                    &jpeg_read_header,      &jpeg_start_decompress, &jpeg_read_scanlines,
                                    &jpeg_finish_decompress, &jpeg_destroy_decompress};
    return linked;
}

#endif

} // namespace shell
