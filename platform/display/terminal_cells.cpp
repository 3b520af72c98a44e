// SPDX-License-Identifier: MIT
#include "display/terminal_cells.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/cp437.h"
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
    const uint8_t* pixels;  // the whole screen, row by row
    int width, height;
    const std::array<uint32_t, 256>& rgb;
    int x0, y0, h;
    uint32_t at(int x, int y) const {  // relative to the cell; may reach into neighbours
        const int px = x0 + x, py = y0 + y;
        if (px < 0 || py < 0 || px >= width || py >= height) return kOutside;
        return rgb[pixels[static_cast<std::size_t>(py) * width + px]];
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

namespace {

// A blank shows no foreground. It gets the colour text is most often drawn
// in over its background, white over a dark one and black over a light one,
// so that the blanks beside and between words need no change of colours in
// the terminal; the pointer over a blank still shows as the opposite.
CellLook blank(uint32_t colour) {
    const uint32_t r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    const bool light = 299 * r + 587 * g + 114 * b > 128000;
    return {U' ', Line::none, light ? 0x000000u : 0xFFFFFFu, colour};
}

// The look of the cell whose character reads as `code`. *alone tells
// whether it came from the cell's own pixels alone, not from its neighbours'.
CellLook look_of(const Cell& c, int code, bool* alone) {
    const int h = c.h;
    *alone = true;
    if (code >= 0 && !blank_code(code)) {
        const uint8_t* glyph = video::glyph_table(h) + code * h;
        Tally on, off;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 8; ++x) (glyph[y] & (0x80 >> x) ? on : off).add(c.at(x, y));
        const uint32_t fg = on.colour[std::max(on.most(), 0)];
        if (off.n == 0) return blank(fg);  // a full block: a cell of one colour
        const uint32_t bg = off.colour[off.most()];
        // Lines of a third colour across the text: the text in its
        // background colour over the line's colour.
        if (const int frame = off.most(bg, fg); frame >= 0 && off.count[frame] >= 4)
            return {text::cp437_to_unicode(static_cast<uint8_t>(code)), Line::none, bg, off.colour[frame]};
        return {text::cp437_to_unicode(static_cast<uint8_t>(code)), Line::none, fg, bg};
    }

    Tally all;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x) all.add(c.at(x, y));
    const uint32_t bg = all.colour[all.most()];
    if (code < 0) {
        const int other = all.most(bg);
        return {U'?', Line::none, other >= 0 ? all.colour[other] : bg ^ 0xFFFFFFu, bg};
    }
    if (all.n == 1) return blank(bg);
    // The lines: of the other colours, the thinnest one that forms any.
    *alone = false;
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
    return blank(bg);
}

// What was read of the cells seen before, by their pixel values: reading a
// cell's character from its pixels (matching it against every glyph) and
// following the lines through it cost far more than finding them here, and
// a screen shows the same few cells over and over, the more so between one
// drawing and the next. A cell's character depends on its own pixel values
// alone, and so does its look, in the colours those values show, unless
// lines pass through it: then the look depends on the pixels around it too,
// two on each side (as far as strokes_of looks), and is kept by the pixel
// values of that larger block and the colours they show.
constexpr int kMaxCellHeight = 16;
constexpr int kRing = 2;                                    // pixels around the cell
constexpr int kMaxWords = 2 * (kMaxCellHeight + 2 * kRing);  // 12 pixels a row: two words

struct Seen {
    std::array<uint64_t, kMaxWords> key{};  // the pixel values
    int words = 0;                          // 0: nothing seen here
    int h = 0;
    int code = 0;
    bool alone = false;               // the look came from the cell alone
    int colours = 0;                  // distinct pixel values; > 4: the look is not kept
    std::array<uint8_t, 4> value{};   // the pixel values
    std::array<uint32_t, 4> shown{};  // and the colours they showed
    CellLook look;
};

struct Block {
    std::array<uint64_t, kMaxWords> key{};
    int words = 0;
    uint64_t hash = 0;
};

// The block's words mixed into its hash (which starts as its size).
void mix(Block& b) {
    for (int i = 0; i < b.words; ++i) {
        b.hash = (b.hash ^ b.key[i]) * 0x9E3779B97F4A7C15u;
        b.hash ^= b.hash >> 29;
    }
}

// The pixel values of the block of w x h pixels from (x, y), within the
// screen, a row in one word (w <= 8) or two.
Block gather(const uint8_t* pixels, int width, int x, int y, int w, int h) {
    Block b;
    const int per_row = w > 8 ? 2 : 1;
    b.words = h * per_row;
    b.hash = static_cast<uint64_t>(w << 8 | h);
    const uint8_t* p = pixels + static_cast<std::size_t>(y) * width + x;
    for (int r = 0; r < h; ++r, p += width) {
        std::memcpy(&b.key[r * per_row], p, std::min(w, 8));
        if (per_row == 2) std::memcpy(&b.key[r * per_row + 1], p + 8, static_cast<std::size_t>(w - 8));
    }
    mix(b);
    return b;
}

// The block of w x h pixels from (x, y) around a cell, cut to the screen:
// pixels beyond an edge count as 0, and the edges that cut it (bits 1 left,
// 2 top, 4 right, 8 bottom) are part of its key (a cell's ring always
// reaches the same distance past an edge). *on receives the part on the
// screen, *cut the edges.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
Block gather_ring(const uint8_t* pixels, int width, int height, int x, int y, int w, int h, int* cut, Rect* on) {
    *cut = (x < 0 ? 1 : 0) | (y < 0 ? 2 : 0) | (x + w > width ? 4 : 0) | (y + h > height ? 8 : 0);
    on->x = std::max(x, 0);
    on->y = std::max(y, 0);
    on->w = std::min(x + w, width) - on->x;
    on->h = std::min(y + h, height) - on->y;
    if (*cut == 0) return gather(pixels, width, x, y, w, h);
    Block b;
    b.words = h * 2;
    b.hash = static_cast<uint64_t>(w << 8 | h | *cut << 16);
    for (int r = 0; r < h; ++r) {
        uint8_t row[16] = {};
        const int sy = y + r;
        if (sy >= 0 && sy < height)
            for (int i = 0; i < w; ++i)
                if (const int sx = x + i; sx >= 0 && sx < width)
                    row[i] = pixels[static_cast<std::size_t>(sy) * width + sx];
        std::memcpy(&b.key[r * 2], row, 8);
        std::memcpy(&b.key[r * 2 + 1], row + 8, 8);
    }
    mix(b);
    return b;
}

constexpr int kCacheBits = 10;

// A table of kept looks: one place per hash value, holding the position of
// its entry (plus one; 0 for none), the entries in the order first used. A
// screen shows a few dozen blocks, so the entries take a few pages, not the
// whole table's worth at the first look.
struct SeenTable {
    std::vector<uint16_t> at = std::vector<uint16_t>(std::size_t{1} << kCacheBits);
    std::vector<Seen> entries;
};

// The entry of the block's place (a new, empty one if none): what was seen
// there last, which the caller compares with the block. Good until the next
// call on the same table.
Seen& slot(SeenTable& table, const Block& b) {
    uint16_t& i = table.at[b.hash >> (64 - kCacheBits)];
    if (!i) {
        table.entries.emplace_back();
        i = static_cast<uint16_t>(table.entries.size());
    }
    return table.entries[i - 1];
}

bool same(const Seen& e, const Block& b, int h) {
    return e.words == b.words && e.h == h && std::equal(b.key.begin(), b.key.begin() + b.words, e.key.begin());
}

bool same_colours(const Seen& e, const std::array<uint32_t, 256>& rgb) {
    if (e.colours > 4) return false;
    for (int i = 0; i < e.colours; ++i)
        if (rgb[e.value[i]] != e.shown[i]) return false;
    return true;
}

// Keeps what was read of the block (w x h pixels from x, y) in e.
void keep(Seen& e, const Block& b, int h, int code, bool alone, const CellLook& look, const uint8_t* pixels,
          int width, int x, int y, int w, int bh, const std::array<uint32_t, 256>& rgb) {
    std::copy(b.key.begin(), b.key.begin() + b.words, e.key.begin());
    e.words = b.words;
    e.h = h;
    e.code = code;
    e.alone = alone;
    e.look = look;
    e.colours = 0;
    const uint8_t* p = pixels + static_cast<std::size_t>(y) * width + x;
    for (int r = 0; r < bh && e.colours <= 4; ++r, p += width)
        for (int i = 0; i < w && e.colours <= 4; ++i) {
            const uint8_t v = p[i];
            if (std::find(e.value.begin(), e.value.begin() + std::min(e.colours, 4), v) !=
                e.value.begin() + std::min(e.colours, 4))
                continue;
            if (e.colours < 4) {
                e.value[e.colours] = v;
                e.shown[e.colours] = rgb[v];
            }
            ++e.colours;
        }
}

struct SeenCells {
    SeenTable cells, rings;
};

SeenCells& seen_cells() {
    thread_local SeenCells seen;
    return seen;
}

}  // namespace

CellLook look_at(const video::Adapter& a, const std::array<uint32_t, 256>& rgb, int col, int row) {
    const int h = a.mode().cell_height;
    const uint8_t* pixels = a.pixels();
    const int w = a.width(), height = a.height();
    const int x0 = col * 8, y0 = row * h;
    const Cell c{pixels, w, height, rgb, x0, y0, h};
    bool alone = false;
    if (col < 0 || row < 0 || x0 + 8 > w || y0 + h > height || h > kMaxCellHeight)
        return look_of(c, video::read_cell(a, col, row), &alone);

    SeenCells& seen = seen_cells();
    const Block own = gather(pixels, w, x0, y0, 8, h);
    Seen& e = slot(seen.cells, own);
    const bool known = same(e, own, h);
    if (known && e.alone && same_colours(e, rgb)) return e.look;
    const int code = known ? e.code : video::read_cell(a, col, row);
    // Lines through the cell: by the block around it (cut to the screen at
    // its edges, which then count in the key too).
    const int rx = x0 - kRing, ry = y0 - kRing, rw = 8 + 2 * kRing, rh = h + 2 * kRing;
    Block ring;
    Rect on;
    int cut = 0;
    Seen* r = nullptr;
    if (known && !e.alone) {
        ring = gather_ring(pixels, w, height, rx, ry, rw, rh, &cut, &on);
        r = &slot(seen.rings, ring);
        if (same(*r, ring, h | cut << 8) && same_colours(*r, rgb)) return r->look;
    }
    const CellLook look = look_of(c, code, &alone);
    keep(e, own, h, code, alone, look, pixels, w, x0, y0, 8, h, rgb);
    if (!alone) {
        if (!r) {
            ring = gather_ring(pixels, w, height, rx, ry, rw, rh, &cut, &on);
            r = &slot(seen.rings, ring);
        }
        keep(*r, ring, h | cut << 8, code, false, look, pixels, w, on.x, on.y, on.w, on.h, rgb);
    }
    return look;
}

namespace {

using video::Adapter;

// The colour a neighbouring cell shows at (x, y) of it, kOutside beyond the
// screen.
uint32_t neighbour_colour(const Adapter& a, const std::array<uint32_t, 256>& rgb, int col, int row, int x, int y) {
    const int cols = a.mode().cols, rows = a.mode().rows, h = a.mode().cell_height;
    if (col < 0 || row < 0 || col >= cols || row >= rows) return kOutside;
    const int cell = row * cols + col;
    if (a.cell_key(cell) != Adapter::kUnknown) return rgb[a.cell_pixel(cell, x, y)];
    return rgb[a.pixel(col * 8 + x, row * h + y)];
}

}  // namespace

CellLook look_of_cell(const Adapter& a, const std::array<uint32_t, 256>& rgb, int col, int row) {
    const int cols = a.mode().cols, h = a.mode().cell_height;
    const int cell = row * cols + col;
    const uint32_t key = a.cell_key(cell);
    if (key == Adapter::kUnknown || h > kMaxCellHeight) return look_at(a, rgb, col, row);
    const Adapter::CellLines& lines = a.cell_lines(cell);
    const uint32_t bg = rgb[Adapter::key_bg(key)];
    if (Adapter::is_glyph_key(key) && rgb[Adapter::key_fg(key)] != bg) {
        const uint32_t fg = rgb[Adapter::key_fg(key)];
        const char32_t ch = text::cp437_to_unicode(Adapter::key_char(key));
        // Lines of a third colour across the text: the text in its
        // background colour over the line's colour, the one with the most
        // pixels beside the glyph's.
        const uint8_t* glyph = video::glyph_table(h) + static_cast<std::size_t>(Adapter::key_char(key)) * h;
        Tally beside;
        for (int i = 0; i < lines.n; ++i) {
            const Adapter::Stroke& s = lines.s[i];
            const uint32_t c = rgb[s.colour];
            if (c == fg || c == bg) continue;
            for (int p = s.from; p <= s.to; ++p) {
                const int x = s.vertical ? s.at : p, y = s.vertical ? p : s.at;
                if (!(glyph[y] & (0x80 >> x))) beside.add(c);
            }
        }
        if (const int frame = beside.most(); frame >= 0 && beside.count[frame] >= 4)
            return {ch, Line::none, bg, beside.colour[frame]};
        return {ch, Line::none, fg, bg};
    }
    // A cell of one colour, and the lines through it.
    Tally colours;
    for (int i = 0; i < lines.n; ++i) {
        const uint32_t c = rgb[lines.s[i].colour];
        if (c == bg) continue;
        for (int p = lines.s[i].from; p <= lines.s[i].to; ++p) colours.add(c);
    }
    if (colours.n == 0) return blank(bg);
    // Of the lines' colours, the thinnest that forms a line.
    std::array<int, 128> order{};
    for (int i = 0; i < colours.n; ++i) order[i] = i;
    std::sort(order.begin(), order.begin() + colours.n,
              [&](int i, int j) { return colours.count[i] < colours.count[j]; });
    for (int k = 0; k < colours.n; ++k) {
        const uint32_t colour = colours.colour[order[k]];
        Strokes st;
        std::array<bool, kMaxCellHeight> level{};
        for (int i = 0; i < lines.n; ++i) {
            const Adapter::Stroke& s = lines.s[i];
            if (rgb[s.colour] != colour) continue;
            const int length = s.to - s.from + 1;
            if (s.vertical) {
                st.upright |= length * 2 >= h;
                // A line leaves the cell where it goes on into the neighbour.
                st.up |= s.from == 0 && neighbour_colour(a, rgb, col, row - 1, s.at, h - 1) == colour;
                st.down |= s.to == h - 1 && neighbour_colour(a, rgb, col, row + 1, s.at, 0) == colour;
            } else {
                if (length >= 4) level[s.at] = true;
                st.left |= s.from == 0 && neighbour_colour(a, rgb, col - 1, row, 7, s.at) == colour;
                st.right |= s.to == 7 && neighbour_colour(a, rgb, col + 1, row, 0, s.at) == colour;
            }
        }
        for (int y = 0; y < h; ++y)
            if (level[y]) {
                ++st.level_rows;
                if (st.first_level < 0) st.first_level = y;
                st.last_level = y;
            }
        // The top and the bottom of a bar passing over a blank: the bar.
        if (!st.upright && st.level_rows >= 2 && (st.last_level - st.first_level) * 2 >= h)
            return {U' ', Line::none, bg, colour};
        Line line;
        if (st.upright && !st.up && !st.down) line = Line::vertical;  // the end of a bar
        else line = line_joining(st.left, st.right, st.up, st.down);
        if (line == Line::none && st.level_rows > 0) line = Line::horizontal;
        if (line == Line::none && st.upright) line = Line::vertical;
        if (line != Line::none) return {U' ', line, colour, bg};
    }
    return blank(bg);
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

namespace {

// Only the cube and the grey ramp: the first 16 entries follow the
// terminal's colour scheme and may show anything. Of entries as near as
// each other the lowest index is taken. The distance is a sum over the
// channels and the cube holds every combination of its six levels, so the
// nearest cube entry is the nearest level in each channel (the lower one of
// two as near); the grey ramp is looked through whole. The lowest index of
// a tie is then the cube's.
int nearest_256_of(uint32_t rgb) {
    static constexpr int level[6] = {0, 95, 135, 175, 215, 255};
    auto nearest_level = [](int v) {
        int best = 0;
        for (int k = 1; k < 6; ++k)
            if (std::abs(v - level[k]) < std::abs(v - level[best])) best = k;
        return best;
    };
    const int r = nearest_level(static_cast<int>(rgb >> 16 & 0xFF)), g = nearest_level(static_cast<int>(rgb >> 8 & 0xFF)),
              b = nearest_level(static_cast<int>(rgb & 0xFF));
    int best = 16 + 36 * r + 6 * g + b;
    uint32_t best_distance = distance(rgb, palette_256(best));
    for (int i = 232; i < 256; ++i)
        if (const uint32_t d = distance(rgb, palette_256(i)); d < best_distance) {
            best = i;
            best_distance = d;
        }
    return best;
}

int nearest_16_of(uint32_t rgb) {
    int best = 0;
    for (int i = 1; i < 16; ++i)
        if (distance(rgb, kBasic[i]) < distance(rgb, kBasic[best])) best = i;
    return best;
}

// The answers for the colours asked about lately: a screen shows 16 of them
// at a time, and every cell drawn asks for two.
template <int (*Nearest)(uint32_t)>
int remembered(uint32_t rgb) {
    struct Answer {
        uint32_t rgb = 0xFFFFFFFFu;  // none: no colour has these bits
        int index = 0;
    };
    thread_local std::array<Answer, 64> answers;
    Answer& a = answers[(rgb * 0x9E3779B1u) >> 26];
    if (a.rgb != rgb) a = {rgb, Nearest(rgb)};
    return a.index;
}

}  // namespace

int nearest_256(uint32_t rgb) { return remembered<nearest_256_of>(rgb & 0xFFFFFFu); }
int nearest_16(uint32_t rgb) { return remembered<nearest_16_of>(rgb & 0xFFFFFFu); }

}  // namespace pc::display
