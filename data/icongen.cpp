// SPDX-License-Identifier: MIT
// Build-time tool: makes the desktop icon from a screen shot of the program.
//   icongen SHOT.png X Y SIDE OUT.png SIZE
// crops the square of SIDE pixels at (X, Y) out of the shot and scales it to
// SIZE x SIZE, each output pixel the average of the source area it covers.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: icongen SHOT.png X Y SIDE OUT.png SIZE\n");
        return 2;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), side = std::atoi(argv[4]);
    const int size = std::atoi(argv[6]);
    png_image in{};
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, argv[1])) {
        std::fprintf(stderr, "icongen: %s: %s\n", argv[1], in.message);
        return 1;
    }
    in.format = PNG_FORMAT_RGB;
    std::vector<png_byte> src(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, src.data(), 0, nullptr)) {
        std::fprintf(stderr, "icongen: %s: %s\n", argv[1], in.message);
        return 1;
    }
    const int w = static_cast<int>(in.width), h = static_cast<int>(in.height);
    if (side <= 0 || size <= 0 || x0 < 0 || y0 < 0 || x0 + side > w || y0 + side > h) {
        std::fprintf(stderr, "icongen: the square %d,%d side %d is not inside the %dx%d shot\n", x0, y0,
                     side, w, h);
        return 1;
    }
    std::vector<png_byte> out(static_cast<std::size_t>(size) * size * 4);
    const double step = static_cast<double>(side) / size;
    for (int oy = 0; oy < size; ++oy)
        for (int ox = 0; ox < size; ++ox) {
            // The source area [a, b) of this pixel, weighted by how much of
            // each source pixel it covers.
            const double ax = ox * step, bx = ax + step, ay = oy * step, by = ay + step;
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int sy = static_cast<int>(ay); sy < std::ceil(by) && sy < side; ++sy)
                for (int sx = static_cast<int>(ax); sx < std::ceil(bx) && sx < side; ++sx) {
                    const double wx = std::fmin(bx, sx + 1.0) - std::fmax(ax, static_cast<double>(sx));
                    const double wy = std::fmin(by, sy + 1.0) - std::fmax(ay, static_cast<double>(sy));
                    const double wgt = wx * wy;
                    const png_byte* p = &src[(static_cast<std::size_t>(y0 + sy) * w + x0 + sx) * 3];
                    for (int c = 0; c < 3; ++c) sum[c] += wgt * p[c];
                    weight += wgt;
                }
            png_byte* q = &out[(static_cast<std::size_t>(oy) * size + ox) * 4];
            for (int c = 0; c < 3; ++c) q[c] = static_cast<png_byte>(std::lround(sum[c] / weight));
            q[3] = 255;
        }
    png_image o{};
    o.version = PNG_IMAGE_VERSION;
    o.width = static_cast<png_uint_32>(size);
    o.height = static_cast<png_uint_32>(size);
    o.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&o, argv[5], 0, out.data(), 0, nullptr)) {
        std::fprintf(stderr, "icongen: %s: %s\n", argv[5], o.message);
        return 1;
    }
    return 0;
}
