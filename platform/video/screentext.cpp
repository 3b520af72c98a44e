// SPDX-License-Identifier: MIT
#include "screentext.h"

#include <array>
#include <bit>
#include <cstdint>

#include "text/cp437.h"
#include "font.h"

namespace pc::video {

namespace {

constexpr int kMaxHeight = 16;

struct Candidate {
    int code;
    int bits;  // set pixels of the glyph
    std::array<uint8_t, kMaxHeight> rows;
};

// Printable ASCII first, then by code.
int preference(int code) { return code >= 0x20 && code < 0x7F ? code - 0x100 : code; }

// The distinct non-blank glyphs of one cell height, each under its
// preferred code.
const std::vector<Candidate>& candidates(int height) {
    static std::array<std::vector<Candidate>, kMaxHeight + 1> sets;
    auto& set = sets[height];
    if (!set.empty()) return set;
    const uint8_t* table = glyph_table(height);
    for (int code = 0; code < 256; ++code) {
        Candidate c{code, 0, {}};
        for (int y = 0; y < height; ++y) {
            c.rows[y] = table[code * height + y];
            c.bits += std::popcount(c.rows[y]);
        }
        if (c.bits == 0) continue;
        bool duplicate = false;
        for (auto& other : set) {
            if (other.rows == c.rows) {
                if (preference(code) < preference(other.code)) other.code = code;
                duplicate = true;
                break;
            }
        }
        if (!duplicate) set.push_back(c);
    }
    return set;
}

// True when every lit pixel lies on a straight run of its colour that
// reaches an edge of the cell: frame lines and area edges, not text.
bool only_edge_lines(const uint8_t* cell, int stride, int height) {
    auto at = [&](int x, int y) { return cell[y * stride + x]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t c = at(x, y);
            if (c == 0) continue;
            auto run = [&](int dx, int dy) {
                for (int px = x, py = y; px >= 0 && px < 8 && py >= 0 && py < height; px += dx, py += dy)
                    if (at(px, py) != c) return false;
                return true;
            };
            if (!run(-1, 0) && !run(1, 0) && !run(0, -1) && !run(0, 1)) return false;
        }
    }
    return true;
}

// Background pixels of a cell that may once have been lit: those on a cut
// that runs straight through the whole cell, where an area erased to the
// background or a frame removed again ended: the cell's first pixel column
// or its last two, its first line or its last two. A glyph cut there is
// still the glyph.
std::array<uint8_t, kMaxHeight> cut_lines(const std::array<uint8_t, kMaxHeight>& background, int height) {
    std::array<uint8_t, kMaxHeight> cut{};
    for (int x : {0, 6, 7}) {
        const auto bit = static_cast<uint8_t>(0x80 >> x);
        bool whole = true;
        for (int y = 0; y < height - 1 && whole; ++y) whole = background[y] & bit;
        if (whole)
            for (int y = 0; y < height; ++y) cut[y] |= static_cast<uint8_t>(background[y] & bit);
    }
    for (int y : {0, height - 2, height - 1})
        if (background[y] == 0xFF) cut[y] = 0xFF;
    return cut;
}

}  // namespace

int read_cell(const Adapter& a, int col, int row) {
    const int h = a.mode().cell_height;
    const int w = a.width();
    if (col < 0 || row < 0 || (col + 1) * 8 > w || (row + 1) * h > a.height()) return 0x20;
    const uint8_t* cell = a.pixels() + static_cast<size_t>(row) * h * w + col * 8;

    std::array<uint8_t, kMaxHeight> background{};
    std::array<bool, 256> present{};
    std::array<uint8_t, 128> colours{};
    int ncolours = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t c = cell[y * w + x];
            if (c == 0) {
                background[y] |= static_cast<uint8_t>(0x80 >> x);
            } else if (!present[c]) {
                present[c] = true;
                colours[ncolours++] = c;
            }
        }
    }
    if (ncolours == 0) return 0x20;

    // Ranked by: most pixels of the glyph's colour, fewest pixels lost to a
    // cut, fewest set bits on other colours, preferred code. Glyphs that fit
    // whole are looked for first; cut ones only when none does.
    struct Rank {
        int confirmed, lost, extra, pref;
        bool better(const Rank& o) const {
            if (confirmed != o.confirmed) return confirmed > o.confirmed;
            if (lost != o.lost) return lost < o.lost;
            if (extra != o.extra) return extra < o.extra;
            return pref < o.pref;
        }
    };
    const auto& set = candidates(h);
    int best = -1;
    Rank best_rank{};
    // One pass over the colours and glyphs; `cut` null asks for whole fits.
    auto scan = [&](const uint8_t* cut) {
        for (int i = 0; i < ncolours; ++i) {
            std::array<uint8_t, kMaxHeight> mine{};
            int confirmed = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < 8; ++x)
                    if (cell[y * w + x] == colours[i]) mine[y] |= static_cast<uint8_t>(0x80 >> x);
                confirmed += std::popcount(mine[y]);
            }
            if (best >= 0 && confirmed < best_rank.confirmed) continue;  // cannot win
            for (const auto& g : set) {
                bool fits = true;
                int lost = 0;
                if (!cut) {
                    for (int y = 0; y < h && fits; ++y)
                        fits = (mine[y] & ~g.rows[y]) == 0 && (background[y] & g.rows[y]) == 0;
                } else {
                    for (int y = 0; y < h && fits; ++y) {
                        const auto missing = static_cast<uint8_t>(background[y] & g.rows[y]);
                        fits = (mine[y] & ~g.rows[y]) == 0 && (missing & ~cut[y]) == 0;
                        lost += std::popcount(missing);
                    }
                    // A cut may take a glyph's edge, not most of it.
                    if (lost >= confirmed) continue;
                }
                if (!fits) continue;
                const Rank r{confirmed, lost, g.bits - confirmed - lost, preference(g.code)};
                if (best < 0 || r.better(best_rank)) {
                    best = g.code;
                    best_rank = r;
                }
            }
        }
    };
    scan(nullptr);
    if (best < 0) scan(cut_lines(background, h).data());
    if (best >= 0) return best;
    return only_edge_lines(cell, w, h) ? 0x20 : -1;
}

namespace {
void append_cell(std::string& out, int code) {
    if (code < 0)
        out += '?';
    else if (code == 0x00 || code == 0x20 || code == 0xFF)
        out += ' ';
    else
        text::append_utf8(out, text::cp437_to_unicode(static_cast<uint8_t>(code)));
}
}  // namespace

std::vector<std::string> screen_text(const Adapter& a) {
    const int h = a.mode().cell_height;
    const int rows = a.height() / h, cols = a.width() / 8;
    std::vector<std::string> lines;
    lines.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < cols; ++c) append_cell(line, read_cell(a, c, r));
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string read_text(const Adapter& a, int row, int col, int count) {
    std::string out;
    const int cols = a.width() / 8, rows = a.height() / a.mode().cell_height;
    if (row < 1 || row > rows || col < 1) return out;
    for (int c = col - 1; c < cols && c < col - 1 + count; ++c) append_cell(out, read_cell(a, c, row - 1));
    return out;
}

std::string read_layer_text(const Adapter& a, int row, int col, int count) {
    std::string out;
    const int cols = a.width() / 8, rows = a.height() / a.mode().cell_height;
    if (row < 1 || row > rows || col < 1) return out;
    for (int c = col - 1; c < cols && c < col - 1 + count; ++c) {
        const int cell = (row - 1) * cols + c;
        const uint32_t key = cell < a.cells() ? a.cell_key(cell) : Adapter::kUnknown;
        if (Adapter::is_glyph_key(key)) append_cell(out, Adapter::key_char(key));
        else if (key != Adapter::kUnknown && Adapter::key_bg(key) == 0) out += ' ';
        else append_cell(out, read_cell(a, c, row - 1));
    }
    return out;
}

bool text_matches(const Adapter& a, int row, int col, std::string_view text, std::string* seen) {
    int count = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
    std::string got = read_text(a, row, col, count);
    bool same = got == text;
    if (seen) *seen = std::move(got);
    return same;
}

}  // namespace pc::video
