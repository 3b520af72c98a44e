#include "display/terminal_cells.h"

#include <algorithm>

#include "video/cp437.h"
#include "video/font.h"
#include "video/screentext.h"

namespace pc::display {
namespace {

constexpr uint32_t kOutside = 0xFF000000u;  // beyond the screen: matches no colour

// Pixel counts per colour of a part of a cell.
struct Tally {
    std::array<uint32_t, 128> colour{};
    std::array<int, 128> count{};
    int n = 0;
    void add(uint32_t c) {
        for (int i = 0; i < n; ++i)
            if (colour[i] == c) {
                ++count[i];
                return;
            }
        if (n < static_cast<int>(colour.size())) {
            colour[n] = c;
            count[n++] = 1;
        }
    }
    // The colour with the most pixels other than the ones excluded; -1 when none.
    int most(uint32_t skip1 = kOutside, uint32_t skip2 = kOutside) const {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (colour[i] != skip1 && colour[i] != skip2 && (best < 0 || count[i] > count[best])) best = i;
        return best;
    }
};

struct Cell {
    const video::Adapter& a;
    const std::array<uint32_t, 256>& rgb;
    int x0, y0, h;
    uint32_t at(int x, int y) const {  // relative to the cell; may reach into neighbours
        const int px = x0 + x, py = y0 + y;
        if (px < 0 || py < 0 || px >= a.width() || py >= a.height()) return kOutside;
        return rgb[a.pixel(px, py)];
    }
};

// How the thin lines (one or two pixels wide) of one colour run through a
// cell. The edges of filled areas are not lines.
struct Strokes {
    bool left = false, right = false, up = false, down = false;  // goes on into that neighbour
    bool upright = false;   // a vertical line of at least half the cell's height
    int level_rows = 0;     // rows with a horizontal line of at least half the width
    int first_level = -1, last_level = -1;
};

Strokes strokes_of(const Cell& c, uint32_t colour) {
    // Pixels of the colour around (x, y) across / along the line, up to 3.
    auto across_h = [&](int x, int y) {  // horizontal extent, for a vertical line
        if (c.at(x, y) != colour) return 0;
        int n = 1;
        for (int d = 1; d < 3 && c.at(x - d, y) == colour; ++d) ++n;
        for (int d = 1; d < 3 && c.at(x + d, y) == colour; ++d) ++n;
        return n;
    };
    auto across_v = [&](int x, int y) {
        if (c.at(x, y) != colour) return 0;
        int n = 1;
        for (int d = 1; d < 3 && c.at(x, y - d) == colour; ++d) ++n;
        for (int d = 1; d < 3 && c.at(x, y + d) == colour; ++d) ++n;
        return n;
    };
    auto thin = [](int extent) { return extent > 0 && extent <= 2; };
    Strokes s;
    for (int y = 0; y < c.h; ++y) {
        s.left |= c.at(0, y) == colour && c.at(-1, y) == colour && (thin(across_v(0, y)) || thin(across_v(-1, y)));
        s.right |= c.at(7, y) == colour && c.at(8, y) == colour && (thin(across_v(7, y)) || thin(across_v(8, y)));
        int run = 0, longest = 0;
        for (int x = 0; x < 8; ++x) {
            run = thin(across_v(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 4) {
            ++s.level_rows;
            if (s.first_level < 0) s.first_level = y;
            s.last_level = y;
        }
    }
    for (int x = 0; x < 8; ++x) {
        s.up |= c.at(x, 0) == colour && c.at(x, -1) == colour && (thin(across_h(x, 0)) || thin(across_h(x, -1)));
        s.down |= c.at(x, c.h - 1) == colour && c.at(x, c.h) == colour &&
                  (thin(across_h(x, c.h - 1)) || thin(across_h(x, c.h)));
        int run = 0;
        for (int y = 0; y < c.h; ++y) {
            run = thin(across_h(x, y)) ? run + 1 : 0;
            s.upright |= run * 2 >= c.h;
        }
    }
    return s;
}

bool blank_code(int code) { return code == 0x00 || code == 0x20 || code == 0xFF; }

uint32_t distance(uint32_t a, uint32_t b) {
    auto d = [&](int shift) {
        const int x = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        return static_cast<uint32_t>(x * x);
    };
    return d(16) + d(8) + d(0);
}

// The 16 basic colours follow the terminal's colour scheme; they are taken
// as the adapter's own 16 colours in the terminal's order (red before
// blue), so each of those keeps its place: light grey stays colour 7, dark
// grey colour 8.
constexpr std::array<uint32_t, 16> kBasic = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

}  // namespace

Line line_joining(bool left, bool right, bool up, bool down) {
    const int k = (left ? 8 : 0) | (right ? 4 : 0) | (up ? 2 : 0) | (down ? 1 : 0);
    switch (k) {
    case 0: return Line::none;
    case 15: return Line::cross;
    case 14: return Line::tee_up;
    case 13: return Line::tee_down;
    case 11: return Line::tee_left;
    case 7: return Line::tee_right;
    case 12: case 8: case 4: return Line::horizontal;
    case 3: case 2: case 1: return Line::vertical;
    case 5: return Line::down_right;
    case 9: return Line::down_left;
    case 6: return Line::up_right;
    case 10: return Line::up_left;
    default: return Line::none;
    }
}

CellLook look_at(const video::Adapter& a, const std::array<uint32_t, 256>& rgb, int col, int row) {
    const int h = a.mode().cell_height;
    const Cell c{a, rgb, col * 8, row * h, h};
    const int code = video::read_cell(a, col, row);

    if (code >= 0 && !blank_code(code)) {
        const uint8_t* glyph = video::glyph_table(h) + code * h;
        Tally on, off;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 8; ++x) (glyph[y] & (0x80 >> x) ? on : off).add(c.at(x, y));
        const uint32_t fg = on.colour[std::max(on.most(), 0)];
        if (off.n == 0) return {U' ', Line::none, fg, fg};  // a full block: a cell of one colour
        const uint32_t bg = off.colour[off.most()];
        // Lines of a third colour across the text: the text in its
        // background colour over the line's colour.
        if (const int frame = off.most(bg, fg); frame >= 0 && off.count[frame] >= 4)
            return {video::cp437_to_unicode(static_cast<uint8_t>(code)), Line::none, bg, off.colour[frame]};
        return {video::cp437_to_unicode(static_cast<uint8_t>(code)), Line::none, fg, bg};
    }

    Tally all;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x) all.add(c.at(x, y));
    const uint32_t bg = all.colour[all.most()];
    if (code < 0) {
        const int other = all.most(bg);
        return {U'?', Line::none, other >= 0 ? all.colour[other] : bg ^ 0xFFFFFFu, bg};
    }
    // The lines: of the other colours, the thinnest one that forms any.
    std::array<int, 128> order{};
    for (int i = 0; i < all.n; ++i) order[i] = i;
    std::sort(order.begin(), order.begin() + all.n, [&](int i, int j) { return all.count[i] < all.count[j]; });
    for (int k = 0; k < all.n; ++k) {
        const uint32_t colour = all.colour[order[k]];
        if (colour == bg) continue;
        const Strokes s = strokes_of(c, colour);
        // The top and the bottom of a bar passing over a blank: the bar.
        if (!s.upright && s.level_rows >= 2 && (s.last_level - s.first_level) * 2 >= h)
            return {U' ', Line::none, bg, colour};
        Line line;
        if (s.upright && !s.up && !s.down) line = Line::vertical;  // the end of a bar
        else line = line_joining(s.left, s.right, s.up, s.down);
        if (line == Line::none && s.level_rows > 0) line = Line::horizontal;
        if (line == Line::none && s.upright) line = Line::vertical;
        if (line != Line::none) return {U' ', line, colour, bg};
    }
    return {U' ', Line::none, bg, bg};
}

uint32_t palette_256(int i) {
    if (i < 16) return kBasic[static_cast<std::size_t>(std::clamp(i, 0, 15))];
    if (i < 232) {
        static constexpr uint32_t level[6] = {0, 95, 135, 175, 215, 255};
        const int n = i - 16;
        return level[n / 36] << 16 | level[n / 6 % 6] << 8 | level[n % 6];
    }
    const uint32_t g = 8 + 10 * static_cast<uint32_t>(std::min(i, 255) - 232);
    return g << 16 | g << 8 | g;
}

// Only the cube and the grey ramp: the first 16 entries follow the
// terminal's colour scheme and may show anything.
int nearest_256(uint32_t rgb) {
    int best = 16;
    for (int i = 17; i < 256; ++i)
        if (distance(rgb, palette_256(i)) < distance(rgb, palette_256(best))) best = i;
    return best;
}

int nearest_16(uint32_t rgb) {
    int best = 0;
    for (int i = 1; i < 16; ++i)
        if (distance(rgb, kBasic[i]) < distance(rgb, kBasic[best])) best = i;
    return best;
}

}  // namespace pc::display
