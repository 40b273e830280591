#pragma once

// The entry points of libjpeg that the JPEG decoders use.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace shell {

struct JpegLibrary
{
    decltype(&jpeg_std_error) stdError;
    decltype(&jpeg_CreateDecompress) createDecompress;
    decltype(&jpeg_mem_src) memorySource;
    decltype(&jpeg_read_header) readHeader;
    decltype(&jpeg_start_decompress) startDecompress;
    decltype(&jpeg_read_scanlines) readScanlines;
    decltype(&jpeg_finish_decompress) finishDecompress;
    decltype(&jpeg_destroy_decompress) destroyDecompress;
};

// Where libjpeg is a shared library of the system, it is loaded the first
// time this is asked; throws PictureError naming the library if it cannot
// be.
const JpegLibrary &jpegLibrary();

} // namespace shell
