// SPDX-License-Identifier: MIT
#include "adapter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include "font.h"
#include "screentext.h"

namespace pc::video {

namespace {

constexpr ModeInfo kModes[] = {
    {3, 640, 400, 16, 80, 25, 16, true},
    {18, 640, 480, 16, 80, 30, 16, false},
    {16, 640, 350, 14, 80, 25, 16, false},
    {14, 640, 200, 8, 80, 25, 16, false},
    {13, 320, 200, 8, 40, 25, 16, false},
    {19, 320, 200, 8, 40, 25, 256, false},
    {4, 320, 200, 8, 40, 25, 4, false},
};

// Palette registers after a mode set: the 16-colour modes show the 64-colour
// DAC entries of the classic 16 colours; the 4-colour mode shows black, light
// cyan, light magenta and white.
constexpr uint8_t kPalette16[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint8_t kPalette4[4] = {0x00, 0x3B, 0x3D, 0x3F};
// Grey ramp of DAC entries 16-31 in the 256-colour mode.
constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// DAC entry i of the 64-colour set: bits 5-0 are r g b R G B, the lower case
// bits worth a third of full intensity, the upper case ones two thirds.
std::array<uint8_t, 3> ega_colour(int i) {
    auto level = [&](int hi_bit, int lo_bit) {
        return static_cast<uint8_t>(((i >> hi_bit) & 1) * 42 + ((i >> lo_bit) & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// 24 hues at one brightness and saturation, blue through magenta, red,
// yellow, green and cyan back towards blue.
void hue_ring(std::array<std::array<uint8_t, 3>, 256>& dac, int at, int hi, int lo) {
    for (int h = 0; h < 24; ++h) {
        int seg = h / 4, step = h % 4;
        int up = lo + (hi - lo) * step / 4, down = hi - (hi - lo) * step / 4;
        int r = lo, g = lo, b = lo;
        switch (seg) {
        case 0: r = up; b = hi; break;
        case 1: r = hi; b = down; break;
        case 2: r = hi; g = up; break;
        case 3: r = down; g = hi; break;
        case 4: g = hi; b = up; break;
        default: g = down; b = hi; break;
        }
        dac[at + h] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    }
}

// For every glyph byte, the 8 framebuffer bytes of its scan line as a mask
// in memory order: 0xFF where a bit is set (bit 7 the leftmost pixel, the
// lowest address), 0 elsewhere. Made by the compiler: nothing to do at start.
struct BitMasks {
    uint64_t m[256] = {};
    constexpr BitMasks() {
        for (int b = 0; b < 256; ++b)
            for (int x = 0; x < 8; ++x) {
                const int byte = std::endian::native == std::endian::little ? x : 7 - x;
                if (b & (0x80 >> x)) m[b] |= uint64_t{0xFF} << (8 * byte);
            }
    }
    uint64_t operator[](uint8_t b) const { return m[b]; }
};
constexpr BitMasks kBitMasks;

// Per glyph of a cell height: 1 when no pixel is set, 2 when all are, 0
// otherwise (such a glyph shows one colour all over). Made at the first mode
// of that height.
const uint8_t* glyph_kinds(int h) {
    struct Kinds {
        uint8_t of[256];
        explicit Kinds(int h) {
            const uint8_t* table = glyph_table(h);
            for (int c = 0; c < 256; ++c) {
                bool none = true, all = true;
                for (int y = 0; y < h; ++y) {
                    none = none && table[c * h + y] == 0;
                    all = all && table[c * h + y] == 0xFF;
                }
                of[c] = none ? 1 : all ? 2 : 0;
            }
        }
    };
    if (h == 16) {
        static const Kinds k16(16);
        return k16.of;
    }
    if (h == 14) {
        static const Kinds k14(14);
        return k14.of;
    }
    static const Kinds k8(8);
    return k8.of;
}

uint32_t to_rgb(const std::array<uint8_t, 3>& c) {
    auto s = [](uint8_t v) { return static_cast<uint32_t>(((v & 63) << 2) | ((v & 63) >> 4)); };
    return s(c[0]) << 16 | s(c[1]) << 8 | s(c[2]);
}

}  // namespace

namespace {

std::size_t page_size() {
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t whole_pages(std::size_t bytes) { return (bytes + page_size() - 1) / page_size() * page_size(); }

// Takes the pages of a new framebuffer in one go, where the drawing would
// fault them in one at a time. Only a hint: a kernel without it leaves the
// pages to the drawing.
void populate(uint8_t* p, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(p) / page_size() * page_size();
    ::madvise(reinterpret_cast<void*>(start), reinterpret_cast<std::uintptr_t>(p) + bytes - start,
              MADV_POPULATE_WRITE);
}

}  // namespace

// The block sits between two pages nothing may touch, its end against the
// second, so that a write past either end of the framebuffer faults at once
// instead of landing in other memory.
void* map_zeroed(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    const std::size_t page = page_size(), span = whole_pages(bytes);
    void* base = ::mmap(nullptr, span + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    uint8_t* usable = static_cast<uint8_t*>(base) + page;
    if (::mprotect(usable, span, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(base, span + 2 * page);
        throw std::bad_alloc();
    }
    return usable + (span - bytes);
}

void unmap_zeroed(void* p, std::size_t bytes) {
    if (!p) return;
    const std::size_t page = page_size(), span = whole_pages(bytes);
    ::munmap(static_cast<uint8_t*>(p) - (span - bytes) - page, span + 2 * page);
}

AdapterKind adapter_kind(const std::string& v) {
    if (strcasecmp(v.c_str(), "ega") == 0) return AdapterKind::ega;
    if (strcasecmp(v.c_str(), "cga") == 0) return AdapterKind::cga;
    if (strcasecmp(v.c_str(), "none") == 0) return AdapterKind::none;
    return AdapterKind::vga;
}

AdapterKind adapter_kind_from_env() { return adapter_kind(settings_from_environment().adapter); }

const ModeInfo* mode_info(int number) {
    for (const auto& m : kModes)
        if (m.number == number) return &m;
    return nullptr;
}

Adapter::Adapter(AdapterKind kind) : kind_(kind) {
    // Room for the cells of the largest mode at once: a mode set then
    // reuses the memory of the one before instead of taking new pages.
    std::size_t most = 0;
    for (const auto& m : kModes) most = std::max(most, static_cast<std::size_t>(m.cols) * m.rows);
    shown_.reserve(most);
    want_.reserve(most);
    text_.reserve(most);
    lines_.reserve(most);
    touched_.reserve(most);
    set_mode(kStartMode);
}

bool Adapter::offers(int mode) const {
    if (!mode_info(mode)) return false;
    if (mode == kStartMode) return true;
    switch (kind_) {
    case AdapterKind::vga: return true;
    case AdapterKind::ega: return mode != 18 && mode != 19;
    case AdapterKind::cga: return mode == 4;
    case AdapterKind::none: return false;
    }
    return false;
}

bool Adapter::set_mode(int number, bool clear) {
    if (!offers(number)) return false;
    const ModeInfo* m = mode_info(number);
    size_t size = static_cast<size_t>(m->width) * m->height;
    settle_all();  // in the geometry the keys were made for
    const bool fresh = fb_.size() != size;
    if (fresh) {
        fb_ = decltype(fb_)(size);
        // A graphics screen is drawn over whole (the program's screens are
        // filled with their colours before anything else); text is written
        // into a few cells of the text mode's screen, most stays blank.
        if (!m->text) populate(fb_.data(), size);
    }
    mode_ = m;
    if (!m->text && m->number != 18) other_graphics_ = m;
    glyphs_ = glyph_table(m->cell_height);
    glyph_kind_ = glyph_kinds(m->cell_height);
    // A new framebuffer is all 0. One kept for a mode of the same size
    // keeps the cells too (the size tells the geometry), and a clear then
    // draws only the cells not blank already.
    if (fresh) reset_cells(uniform_key(0));
    else if (clear) fill_all(0);
    else reset_cells(kUnknown);
    fg_mask_ = m->text ? 0x0F : m->colours == 256 ? 0xFF : static_cast<uint8_t>(m->colours - 1);
    bg_mask_ = m->text ? 0x07 : 0;  // bit 7 is blink
    xor_bit_ = !m->text && m->colours != 256 ? 0x80 : 0;
    load_default_palette();
    cursor_.fill(0);
    colour_ = static_cast<short>(m->colours - 1);
    text_colour_ = static_cast<short>(m->text ? 7 : m->colours - 1);
    text_bk_ = 0;
    org_x_ = org_y_ = 0;
    clip_x1_ = clip_y1_ = 0;
    clip_x2_ = m->width - 1;
    clip_y2_ = m->height - 1;
    changed();
    return true;
}

void Adapter::load_default_palette() {
    for (int i = 0; i < 256; ++i) dac_[i] = ega_colour(i & 63);
    if (mode_->colours == 256) {
        for (int i = 0; i < 16; ++i) {
            palreg_[i] = static_cast<uint8_t>(i);
            dac_[i] = ega_colour(kPalette16[i]);
            dac_[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
        }
        // Three brightnesses, each at high, medium and low saturation.
        int at = 32;
        for (int hi : {63, 28, 16}) {
            for (int lo : {0, hi / 2, hi * 11 / 16}) {
                hue_ring(dac_, at, hi, lo);
                at += 24;
            }
        }
        for (int i = 248; i < 256; ++i) dac_[i] = {0, 0, 0};
    } else {
        std::copy(std::begin(kPalette16), std::end(kPalette16), palreg_.begin());
        if (mode_->colours == 4) std::copy(std::begin(kPalette4), std::end(kPalette4), palreg_.begin());
    }
}

std::array<uint32_t, 256> Adapter::rgb() const {
    std::array<uint32_t, 256> out{};
    for (int p = 0; p < 256; ++p) {
        int entry = mode_->colours == 256 ? p : palreg_[p & colour_mask()] & 0x3F;
        out[p] = to_rgb(dac_[entry]);
    }
    return out;
}

void Adapter::set_palette_register(int reg, uint8_t value) {
    palreg_[reg & 15] = value & 0x3F;
    changed();
}

void Adapter::set_dac(int index, uint8_t r, uint8_t g, uint8_t b) {
    dac_[index & 255] = {static_cast<uint8_t>(r & 63), static_cast<uint8_t>(g & 63), static_cast<uint8_t>(b & 63)};
    changed();
}

// ---- pixels -----------------------------------------------------------------

void Adapter::fill_all(uint8_t value) { fill(0, 0, width() - 1, height() - 1, value); }

void Adapter::fill(int x1, int y1, int x2, int y2, uint8_t value) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width() - 1);
    y2 = std::min(y2, height() - 1);
    if (x1 > x2 || y1 > y2) return;
    // Whole cells take the colour as their key; the pixels of the cells the
    // rectangle cuts are filled at once.
    const int h = mode_->cell_height, cols = mode_->cols;
    const size_t line = static_cast<size_t>(width());
    const uint32_t key = uniform_key(value);
    for (int r = y1 / h; r <= y2 / h; ++r) {
        const int top = r * h, ya = std::max(y1, top), yb = std::min(y2, top + h - 1);
        const bool all_lines = ya == top && yb == top + h - 1;
        // The cells of the row the rectangle holds whole, if it holds all of
        // their lines: from c0 up to c1.
        const int c0 = (x1 + 7) / 8, c1 = (x2 + 1) / 8;
        if (all_lines && c0 < c1)
            for (int cell = r * cols + c0; cell < r * cols + c1; ++cell) want(cell, key);
        for (int c = x1 / 8; c <= x2 / 8; ++c) {
            const int cell = r * cols + c;
            const int left = c * 8, xa = std::max(x1, left), xb = std::min(x2, left + 7);
            if (all_lines && c >= c0 && c < c1) {
                c = c1 - 1;
                continue;
            }
            if (want_[cell] == key) continue;  // that colour all over already
            if (covers_glyph(want_[cell], xa - left, ya - top, xb - left, yb - top, value)) {
                want(cell, key);  // a glyph on that colour, every pixel of it covered
                continue;
            }
            settle(cell);
            for (int y = ya; y <= yb; ++y)
                std::memset(&fb_[static_cast<size_t>(y) * line + xa], value, static_cast<size_t>(xb - xa + 1));
            want_[cell] = shown_[cell] = kUnknown;
            touch(cell);
            if (line_mode_) stroke_cell(cell, xa - left, ya - top, xb - left, yb - top, value, line_mode_ == 2);
            else fill_cell_part(cell, xa - left, ya - top, xb - left, yb - top, value);
        }
    }
}

// ---- the text layer ---------------------------------------------------------

namespace {
// The pixels of a stroke as a rectangle of the cell.
void stroke_rect(const Adapter::Stroke& s, int* x1, int* y1, int* x2, int* y2) {
    if (s.vertical) {
        *x1 = *x2 = s.at;
        *y1 = s.from;
        *y2 = s.to;
    } else {
        *y1 = *y2 = s.at;
        *x1 = s.from;
        *x2 = s.to;
    }
}
}  // namespace

uint8_t Adapter::cell_pixel(int cell, int x, int y) const {
    const CellLines& l = lines_[static_cast<size_t>(cell)];
    for (int i = l.n - 1; i >= 0; --i) {
        int x1, y1, x2, y2;
        stroke_rect(l.s[i], &x1, &y1, &x2, &y2);
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2) return l.s[i].colour;
    }
    const uint32_t key = text_[static_cast<size_t>(cell)];
    if (!is_glyph_key(key)) return key_bg(key);
    const uint8_t row = glyphs_[static_cast<size_t>(key_char(key)) * mode_->cell_height + y];
    return row & (0x80 >> x) ? key_fg(key) : key_bg(key);
}

bool Adapter::cut_lines(int cell, int x1, int y1, int x2, int y2, int only, uint8_t value) {
    CellLines& l = lines_[cell];
    CellLines kept;
    auto keep = [&](Stroke s) {
        if (kept.n == kMaxStrokes) return false;
        kept.s[kept.n++] = s;
        return true;
    };
    for (int i = 0; i < l.n; ++i) {
        Stroke s = l.s[i];
        // The stroke's extent across its length, and along it, that the
        // rectangle covers.
        const int across_lo = s.vertical ? x1 : y1, across_hi = s.vertical ? x2 : y2;
        const int along_lo = s.vertical ? y1 : x1, along_hi = s.vertical ? y2 : x2;
        // A line crossing another of its colour leaves it whole.
        const bool apart = s.colour == value && ((only == 1 && s.vertical) || (only == 2 && !s.vertical));
        if (apart || s.at < across_lo || s.at > across_hi || s.to < along_lo || s.from > along_hi) {
            if (!keep(s)) return false;
            continue;
        }
        if (s.from < along_lo) {
            Stroke before = s;
            before.to = static_cast<uint8_t>(along_lo - 1);
            if (!keep(before)) return false;
        }
        if (s.to > along_hi) {
            Stroke after = s;
            after.from = static_cast<uint8_t>(along_hi + 1);
            if (!keep(after)) return false;
        }
    }
    l = kept;
    return true;
}

// Which of a glyph's pixels the rectangle (within the cell) covers: *on when
// any set pixel, *off when any clear one.
namespace {
void covered_pixels(const uint8_t* glyph, int x1, int y1, int x2, int y2, bool* on, bool* off) {
    const auto inside = static_cast<uint8_t>((0xFFu >> x1) & (0xFFu << (7 - x2)));
    *on = *off = false;
    for (int y = y1; y <= y2; ++y) {
        *on |= (glyph[y] & inside) != 0;
        *off |= (~glyph[y] & inside) != 0;
    }
}
}  // namespace

void Adapter::stroke_cell(int cell, int x1, int y1, int x2, int y2, uint8_t value, bool vertical) {
    const uint32_t key = text_[cell];
    if (key == kUnknown) return;
    if (!cut_lines(cell, x1, y1, x2, y2, vertical ? 2 : 1, value)) return forget_cell(cell);
    bool visible = value != key_bg(key);
    if (is_glyph_key(key)) {
        bool on = false, off = false;
        covered_pixels(glyphs_ + static_cast<size_t>(key_char(key)) * mode_->cell_height, x1, y1, x2, y2, &on, &off);
        // A line in the glyph's own colours that changes its shape: the
        // pixels tell what it reads as now.
        if ((value == key_fg(key) && off) || (value == key_bg(key) && on)) return forget_cell(cell);
        visible = value != key_bg(key) && (value != key_fg(key) || off);
    }
    if (!visible) return;
    CellLines& l = lines_[cell];
    if (l.n == kMaxStrokes) return forget_cell(cell);
    Stroke s;
    s.colour = value;
    s.vertical = vertical;
    s.at = static_cast<uint8_t>(vertical ? x1 : y1);
    s.from = static_cast<uint8_t>(vertical ? y1 : x1);
    s.to = static_cast<uint8_t>(vertical ? y2 : x2);
    l.s[l.n++] = s;
}

void Adapter::fill_cell_part(int cell, int x1, int y1, int x2, int y2, uint8_t value) {
    const uint32_t key = text_[cell];
    if (key == kUnknown) return;
    // An area in the cell's background over none of its glyph's pixels
    // keeps the key; only lines under it go.
    bool keeps = value == key_bg(key);
    if (keeps && is_glyph_key(key)) {
        bool on = false, off = false;
        covered_pixels(glyphs_ + static_cast<size_t>(key_char(key)) * mode_->cell_height, x1, y1, x2, y2, &on, &off);
        keeps = !on;
    }
    if (!keeps || !cut_lines(cell, x1, y1, x2, y2, 0, value)) forget_cell(cell);
}

void Adapter::touch_all() const {
    touched_all_ = true;
    touched_list_.clear();
    std::fill(touched_.begin(), touched_.end(), uint8_t{0});
}

Adapter::Changes Adapter::take_changes() const {
    Changes c;
    c.all = touched_all_;
    c.cells.swap(touched_list_);
    for (int cell : c.cells) touched_[cell] = 0;
    if (c.all) c.cells.clear();
    touched_all_ = false;
    unannounced_ = 0;
    return c;
}

bool Adapter::covers_glyph(uint32_t key, int x1, int y1, int x2, int y2, uint8_t value) const {
    if (!(key & 1u << 31) || ((key >> 16) & 0xFF) != value) return false;
    const auto inside = static_cast<uint8_t>((0xFFu >> x1) & (0xFFu << (7 - x2)));
    const int h = mode_->cell_height;
    const uint8_t* g = glyphs_ + static_cast<size_t>(key & 0xFF) * h;
    for (int y = 0; y < h; ++y)
        if (g[y] & (y < y1 || y > y2 ? 0xFF : static_cast<uint8_t>(~inside))) return false;
    return true;
}

uint8_t* Adapter::cell_pixels(int col, int row) const {
    return &fb_[static_cast<size_t>(row) * mode_->cell_height * width() + static_cast<size_t>(col) * 8];
}

void Adapter::paint(uint8_t* p, uint32_t key) const {
    const int h = mode_->cell_height;
    const size_t line = static_cast<size_t>(width());
    // A scan line of the cell is 8 bytes of the framebuffer: each is made at
    // once from the byte mask of its glyph bits.
    constexpr uint64_t kEvery = 0x0101010101010101ULL;
    const uint64_t bgs = ((key >> 16) & 0xFF) * kEvery;
    if (!(key & 1u << 31)) {
        for (int y = 0; y < h; ++y, p += line) std::memcpy(p, &bgs, 8);
        return;
    }
    const uint64_t fgs = ((key >> 8) & 0xFF) * kEvery;
    const uint8_t* g = glyphs_ + static_cast<size_t>(key & 0xFF) * h;
    for (int y = 0; y < h; ++y, p += line) {
        const uint64_t on = kBitMasks[g[y]];
        const uint64_t v = (on & fgs) | (~on & bgs);
        std::memcpy(p, &v, 8);
    }
}

void Adapter::settle(int cell) const {
    if (want_[cell] == shown_[cell]) return;
    if (want_[cell] != kUnknown) paint(cell_pixels(cell % mode_->cols, cell / mode_->cols), want_[cell]);
    shown_[cell] = want_[cell];
}

void Adapter::settle_range() const {
    const int cols = mode_->cols;
    int col = pend_lo_ % cols, row = pend_lo_ / cols;
    for (int cell = pend_lo_; cell <= pend_hi_; ++cell) {
        if (want_[cell] != shown_[cell]) {
            if (want_[cell] != kUnknown) paint(cell_pixels(col, row), want_[cell]);
            shown_[cell] = want_[cell];
        }
        if (++col == cols) {
            col = 0;
            ++row;
        }
    }
    pend_lo_ = kNoCell;
    pend_hi_ = -1;
}

void Adapter::reset_cells(uint32_t key) {
    const size_t cells = static_cast<size_t>(mode_->cols) * mode_->rows;
    shown_.assign(cells, key);
    want_.assign(cells, key);
    text_.assign(cells, key);
    lines_.assign(cells, CellLines{});
    touched_.assign(cells, 0);
    touch_all();
    pend_lo_ = kNoCell;
    pend_hi_ = -1;
}

void Adapter::draw_glyph(int col, int row, uint8_t ch, uint8_t fg, uint8_t bg, bool xor_fg) {
    if (col < 0 || row < 0 || col >= mode_->cols || row >= mode_->rows) return;
    const int cell = row * mode_->cols + col;
    if (!xor_fg) {
        want(cell, glyph_key(ch, fg, bg));
        return;
    }
    // The glyph's pixels XORed with fg, the rest as they are.
    settle(cell);
    const int h = mode_->cell_height;
    const size_t line = static_cast<size_t>(width());
    const uint64_t fgs = fg * 0x0101010101010101ULL;
    const uint8_t* g = glyphs_ + static_cast<size_t>(ch) * h;
    uint8_t* p = cell_pixels(col, row);
    for (int y = 0; y < h; ++y, p += line) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        v ^= kBitMasks[g[y]] & fgs;
        std::memcpy(p, &v, 8);
    }
    want_[cell] = shown_[cell] = kUnknown;
    forget_cell(cell);
    touch(cell);
}

void Adapter::scroll_up() {
    settle_all();
    // Zeros moved up over zeros: nothing to do.
    if (std::all_of(shown_.begin(), shown_.end(), [](uint32_t k) { return k == uniform_key(0); })) return;
    const size_t line = static_cast<size_t>(width());
    const size_t cell = line * mode_->cell_height;
    std::memmove(fb_.data(), fb_.data() + cell, fb_.size() - cell);
    std::memset(fb_.data() + fb_.size() - cell, 0, cell);
    // The keys move with their pixels, a row of cells up.
    const auto cols = static_cast<std::ptrdiff_t>(mode_->cols);
    std::move(shown_.begin() + cols, shown_.end(), shown_.begin());
    std::fill(shown_.end() - cols, shown_.end(), uniform_key(0));
    want_ = shown_;
    std::move(text_.begin() + cols, text_.end(), text_.begin());
    std::fill(text_.end() - cols, text_.end(), uniform_key(0));
    std::move(lines_.begin() + cols, lines_.end(), lines_.begin());
    std::fill(lines_.end() - cols, lines_.end(), CellLines{});
    touch_all();
}

// ---- video BIOS -------------------------------------------------------------

void Adapter::write_char(uint8_t ch, uint8_t attr, int page, int count) {
    if (count <= 0 || (page & (kPages - 1)) != active_page()) return;
    const Cursor c = cursor(page);
    const long cells = static_cast<long>(mode_->cols) * mode_->rows;
    const uint8_t fg = attr & fg_mask_, bg = (attr >> 4) & bg_mask_;
    const bool xor_fg = attr & xor_bit_;
    long pos = static_cast<long>(c.row) * mode_->cols + c.col;
    const long end = std::min(cells, pos + count);
    if (!xor_fg) {
        // The cells to come one after the other: one key for all.
        const uint32_t key = glyph_key(ch, fg, bg);
        for (; pos < end; ++pos) want(static_cast<int>(pos), key);
    } else {
        for (; pos < end; ++pos)
            draw_glyph(static_cast<int>(pos % mode_->cols), static_cast<int>(pos / mode_->cols), ch, fg, bg, true);
    }
    changed();
}

void Adapter::teletype(uint8_t ch, uint8_t colour) {
    Cursor c = cursor(active_page());
    switch (ch) {
    case 7: return;  // the bell
    case 8:
        if (c.col > 0) --c.col;
        break;
    case 10: ++c.row; break;
    case 13: c.col = 0; break;
    default:
        if (c.row < mode_->rows) {
            set_cursor(active_page(), c.col, c.row);
            write_char(ch, mode_->text ? 0x07 : colour, active_page(), 1);
        }
        if (++c.col >= mode_->cols) {
            c.col = 0;
            ++c.row;
        }
        break;
    }
    if (c.row >= mode_->rows) {
        scroll_up();
        c.row = mode_->rows - 1;
        changed();
    }
    set_cursor(active_page(), c.col, c.row);
}

void Adapter::bios(const REGS& in, REGS& out, SREGS& seg) {
    switch (in.h.ah) {
    case 0x00: set_mode(in.h.al & 0x7F, !(in.h.al & 0x80)); break;
    case 0x01: shape_ = in.x.cx; break;
    case 0x02: set_cursor(in.h.bh, in.h.dl, in.h.dh); break;
    case 0x03: {
        Cursor c = cursor(in.h.bh);
        out.h.dl = static_cast<uint8_t>(c.col);
        out.h.dh = static_cast<uint8_t>(c.row);
        out.x.cx = shape_;
        break;
    }
    case 0x08: {
        // The character at the cursor and its attribute: from the text layer
        // where the cell holds a glyph in two colours, else as its pixels
        // read (a cell all in one colour has it as both colours).
        const Cursor c = cursor(in.h.bh);
        if ((in.h.bh & (kPages - 1)) != active_page() || c.col >= mode_->cols || c.row >= mode_->rows) {
            out.x.ax = 0;
            break;
        }
        const uint32_t key = text_[static_cast<size_t>(c.row * mode_->cols + c.col)];
        const int code = is_glyph_key(key) ? key_char(key) : read_cell(*this, c.col, c.row);
        out.h.al = static_cast<uint8_t>(code < 0 ? 0 : code);
        if (is_glyph_key(key)) out.h.ah = static_cast<uint8_t>(key_bg(key) << 4 | (key_fg(key) & 0x0F));
        else if (key != kUnknown) out.h.ah = static_cast<uint8_t>(key_bg(key) << 4 | (key_bg(key) & 0x0F));
        else out.h.ah = 0;
        break;
    }
    case 0x09: write_char(in.h.al, in.h.bl, in.h.bh, in.x.cx); break;
    case 0x0A: write_char(in.h.al, mode_->text ? 0x07 : in.h.bl, in.h.bh, in.x.cx); break;
    case 0x0E: teletype(in.h.al, in.h.bl); break;
    case 0x0F:
        out.h.al = static_cast<uint8_t>(mode_->number);
        out.h.ah = static_cast<uint8_t>(mode_->cols);
        out.h.bh = static_cast<uint8_t>(active_page());
        break;
    case 0x10: {
        uint8_t* table = seg.es ? seg.es + in.x.dx : nullptr;
        switch (in.h.al) {
        case 0x00:
            if (in.h.bl < 16) set_palette_register(in.h.bl, in.h.bh);
            break;
        case 0x02:
            if (table) {
                for (int i = 0; i < 16; ++i) palreg_[i] = table[i] & 0x3F;
                changed();
            }
            break;
        case 0x07: out.h.bh = in.h.bl < 16 ? palreg_[in.h.bl] : 0; break;
        case 0x09:
            if (table) {
                std::copy(palreg_.begin(), palreg_.end(), table);
                table[16] = 0;  // border
            }
            break;
        case 0x10: set_dac(in.x.bx, in.h.dh, in.h.ch, in.h.cl); break;
        case 0x12:
            if (table) {
                for (int i = 0; i < in.x.cx && in.x.bx + i < 256; ++i)
                    dac_[in.x.bx + i] = {static_cast<uint8_t>(table[3 * i] & 63),
                                         static_cast<uint8_t>(table[3 * i + 1] & 63),
                                         static_cast<uint8_t>(table[3 * i + 2] & 63)};
                changed();
            }
            break;
        case 0x15: {
            auto c = dac(in.x.bx);
            out.h.dh = c[0];
            out.h.ch = c[1];
            out.h.cl = c[2];
            break;
        }
        case 0x17:
            if (table)
                for (int i = 0; i < in.x.cx && in.x.bx + i < 256; ++i)
                    std::copy(dac_[in.x.bx + i].begin(), dac_[in.x.bx + i].end(), table + 3 * i);
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

void Adapter::console_write(const char* s, std::size_t n) {
    char prev = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == '\n' && prev != '\r') teletype('\r', 7);
        teletype(static_cast<uint8_t>(s[i]), 7);
        prev = s[i];
    }
    std::fwrite(s, 1, n, stderr);
}

void Adapter::console_clear() {
    fill_all(mode_->text ? static_cast<uint8_t>(text_bk_) : uint8_t{0});
    set_cursor(active_page(), 0, 0);
    changed();
}

// ---- graphics library -------------------------------------------------------

short Adapter::setvideomode(short mode) {
    int number = mode == _DEFAULTMODE ? kStartMode : mode;
    if (number == kStartMode && mode != _DEFAULTMODE) return 0;  // only as the start mode
    if (!set_mode(number)) return 0;
    return static_cast<short>(mode_->rows);
}

long Adapter::dac_colour(int index) const {
    const auto& c = dac_[index & 255];
    return static_cast<long>(c[0]) | static_cast<long>(c[1]) << 8 | static_cast<long>(c[2]) << 16;
}

int Adapter::remap_target(int index) const {
    if (index < 0 || index >= mode_->colours) return -1;
    return mode_->colours == 256 ? index : palreg_[index] & 0x3F;
}

long Adapter::remappalette(short index, long colour) {
    int entry = remap_target(index);
    if (entry < 0) return -1;
    long prev = dac_colour(entry);
    set_dac(entry, static_cast<uint8_t>(colour & 63), static_cast<uint8_t>((colour >> 8) & 63),
            static_cast<uint8_t>((colour >> 16) & 63));
    return prev;
}

long Adapter::setbkcolor(long colour) {
    if (mode_->text) {
        long prev = text_bk_;
        text_bk_ = colour & 15;
        return prev;
    }
    return remappalette(0, colour);
}

long Adapter::getbkcolor() const { return mode_->text ? text_bk_ : dac_colour(remap_target(0)); }

short Adapter::setcolor(short colour) {
    short prev = colour_;
    colour_ = static_cast<short>(colour & (mode_->text ? 15 : colour_mask()));
    return prev;
}

void Adapter::setviewport(short x1, short y1, short x2, short y2) {
    int ax = std::min(x1, x2), bx = std::max(x1, x2), ay = std::min(y1, y2), by = std::max(y1, y2);
    org_x_ = ax;
    org_y_ = ay;
    clip_x1_ = std::max(ax, 0);
    clip_y1_ = std::max(ay, 0);
    clip_x2_ = std::min(bx, width() - 1);
    clip_y2_ = std::min(by, height() - 1);
}

void Adapter::fill_clipped(int x1, int y1, int x2, int y2, uint8_t value) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, clip_x1_);
    y1 = std::max(y1, clip_y1_);
    x2 = std::min(x2, clip_x2_);
    y2 = std::min(y2, clip_y2_);
    if (x1 <= x2 && y1 <= y2) fill(x1, y1, x2, y2, value);
}

void Adapter::clearscreen(short area) {
    uint8_t bk = mode_->text ? static_cast<uint8_t>(text_bk_) : 0;
    if (area == _GCLEARSCREEN || area == _GWINDOW) {
        fill_all(bk);
    } else if (area == _GVIEWPORT) {
        fill_clipped(clip_x1_, clip_y1_, clip_x2_, clip_y2_, bk);
    } else {
        return;
    }
    changed();
}

short Adapter::rectangle(short control, short x1, short y1, short x2, short y2) {
    if (mode_->text || (control != _GFILLINTERIOR && control != _GBORDER)) return 0;
    int ax = std::min(x1, x2) + org_x_, bx = std::max(x1, x2) + org_x_;
    int ay = std::min(y1, y2) + org_y_, by = std::max(y1, y2) + org_y_;
    uint8_t c = static_cast<uint8_t>(colour_);
    if (control == _GFILLINTERIOR) {
        fill_clipped(ax, ay, bx, by, c);
    } else {
        // The text layer keeps the sides as lines through the cells.
        line_mode_ = 1;
        fill_clipped(ax, ay, bx, ay, c);
        fill_clipped(ax, by, bx, by, c);
        line_mode_ = 2;
        fill_clipped(ax, ay, ax, by, c);
        fill_clipped(bx, ay, bx, by, c);
        line_mode_ = 0;
    }
    changed();
    return 1;
}

rccoord Adapter::settextposition(short row, short col) {
    rccoord prev = gettextposition();
    int r = std::clamp<int>(row, 1, mode_->rows), c = std::clamp<int>(col, 1, mode_->cols);
    set_cursor(active_page(), c - 1, r - 1);
    return prev;
}

rccoord Adapter::gettextposition() const {
    Cursor c = cursor(active_page());
    return rccoord{static_cast<short>(c.row + 1), static_cast<short>(c.col + 1)};
}

short Adapter::settextcolor(short colour) {
    short prev = text_colour_;
    text_colour_ = static_cast<short>(colour & (mode_->text ? 15 : colour_mask()));
    return prev;
}

short Adapter::settextcursor(short shape) {
    short prev = static_cast<short>(shape_);
    shape_ = static_cast<uint16_t>(shape);
    return prev;
}

short Adapter::displaycursor(short on) {
    short prev = cursor_on_ ? 1 : 0;
    cursor_on_ = on != 0;
    return prev;
}

// ---- what the display shows -------------------------------------------------

hooks::Frame Adapter::frame() const {
    hooks::Frame f;
    f.width = width();
    f.height = height();
    f.pixels = pixels();
    f.rgb = rgb();
    unannounced_ = 0;
    return f;
}

hooks::TextCursor Adapter::text_cursor() const {
    hooks::TextCursor tc;
    const int h = mode_->cell_height;
    int start = (shape_ >> 8) & 0x1F, end = shape_ & 0x1F;
    if (!cursor_on_ || (shape_ & 0x2000) || start > end) return tc;
    if (h > 8 && end <= 7) {  // a shape for 8-line cells, stretched to the cell
        start = start * h / 8;
        end = (end + 1) * h / 8 - 1;
    }
    end = std::min(end, h - 1);
    Cursor c = cursor(active_page());
    if (start > end || c.col >= mode_->cols || c.row >= mode_->rows) return tc;
    tc.visible = true;
    tc.x = c.col * 8;
    tc.y = c.row * h + start;
    tc.w = 8;
    tc.h = end - start + 1;
    tc.color = static_cast<uint8_t>(text_colour_);
    return tc;
}

namespace detail {
// Never destroyed at the end of the process: whatever runs last may still
// draw.
Adapter* installed = nullptr;
}  // namespace detail

namespace {

ScreenObserver observer;

// The adapter is the DOS console's screen from the start of the process:
// the console writes through it, making it at the first write if need be.
const bool console_registered = (hooks::set_console([](const char* s, std::size_t n) {
                                     adapter().console_write(s, n);
                                 }),
                                 true);

void install_adapter(AdapterKind kind) {
    delete detail::installed;
    detail::installed = new Adapter(kind);
    detail::installed->set_on_change([] {
        if (observer.changed) observer.changed();
    });
}

}  // namespace

void set_screen_observer(const ScreenObserver& o) { observer = o; }

void program_busy() {
    if (observer.busy) observer.busy();
}

Adapter& detail::install_from_settings() {
    install_adapter(adapter_kind(settings().adapter));
    return *installed;
}

}  // namespace pc::video

namespace pc::hooks {

void install_video(const Settings& s) { video::install_adapter(video::adapter_kind(s.adapter)); }

void reset_video() {
    delete video::detail::installed;
    video::detail::installed = nullptr;
}

}  // namespace pc::hooks
