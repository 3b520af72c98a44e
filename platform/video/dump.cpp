// SPDX-License-Identifier: MIT
#include "dump.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library.h"

// libpng is loaded when the first shot is written (see library.h): a run
// that takes none never maps it.
namespace pc::video {
namespace {

// Writes an adapter's screen to a file, either as a palette PNG through the libpng function table
// or as raw index bytes. Both writers take width times height bytes from the adapter's pixels,
// return false on failure and fill `error` only when the caller passed one.
#define DIRASSIST_PNG_FUNCTIONS(X) \
    X(png_image_write_to_file) \
    X(png_image_free)

PC_LIBRARY_TABLE(PngFunctions, png, "libpng", "libpng16.so.16", DIRASSIST_PNG_FUNCTIONS)

}  // namespace

bool write_png(const Adapter& a, const std::string& path, std::string* error) {
    if (!png().loaded) {
        if (error) *error = png().error;
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(a.width());
    image.height = static_cast<png_uint_32>(a.height());
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    std::vector<uint8_t> colormap(256 * 3);
    auto rgb = a.rgb();
    for (int i = 0; i < 256; ++i) {
        // Each entry is packed as 0xRRGGBB, so 0x0055AA is stored as the bytes 00, 55, AA.
        colormap[3 * i] = static_cast<uint8_t>(rgb[i] >> 16);
        colormap[3 * i + 1] = static_cast<uint8_t>(rgb[i] >> 8);
        colormap[3 * i + 2] = static_cast<uint8_t>(rgb[i]);
    }
    errno = 0;  // a failure names errno's cause only when the write set one
    // The first 0 keeps the pixel bytes as they are; the second, the row stride, means rows follow
    // each other without padding.
    if (!png().png_image_write_to_file(&image, path.c_str(), 0, a.pixels(), 0, colormap.data())) {
        if (error) *error = path + ": " + (errno ? std::strerror(errno) : image.message);
        png().png_image_free(&image);
        return false;
    }
    return true;
}

bool write_pixels(const Adapter& a, const std::string& path, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    size_t size = static_cast<size_t>(a.width()) * a.height();
    bool ok = f && std::fwrite(a.pixels(), 1, size, f) == size;
    // Saved now because fclose may change errno.
    int err = errno;
    // Buffered bytes may reach the disk only here, so a failed close fails the dump; an earlier
    // write error keeps its own cause.
    if (f && std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        if (error) *error = path + ": " + std::strerror(err);
        // Only a file that was opened is removed, so no partial dump stays behind.
        if (f) std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace pc::video
