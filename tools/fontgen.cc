// SPDX-License-Identifier: MIT
// Build-time tool: writes the adapter's code page 437 glyph tables (8 x 16,
// 8 x 14 and 8 x 8) as a C++ source, taking each glyph from the Unicode
// tables of the console fonts installed on the build machine.
//
//   fontgen FONTDIR OUTPUT.cpp
//
// For each height the fonts FONTDIR/*-VGA<height>.psf.gz are searched in a
// fixed order (the broadest VGA-style sets first) and the first font that has
// a glyph for a character's code point supplies it. Built separately from the
// platform library (the .cc suffix keeps it out of the library's sources).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text/cp437.h"

namespace {

using Glyph = std::vector<uint8_t>;  // one byte per scan line, bit 7 = leftmost

struct Font {
    std::string name;
    int height = 0;
    std::map<char32_t, Glyph> by_code_point;
    // Code points listed first for their glyph: the glyph was drawn for them,
    // not borrowed as the nearest shape the font has.
    std::map<char32_t, bool> primary;
};

std::optional<std::vector<uint8_t>> read_gz(const std::filesystem::path& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    bool ok = n == 0;
    gzclose(f);
    if (!ok) return std::nullopt;
    return data;
}

// Decodes one UTF-8 sequence at data[i]; advances i. Returns 0xFFFFFFFF on error.
char32_t next_utf8(const std::vector<uint8_t>& d, size_t& i) {
    uint8_t b = d[i++];
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFFFFFF;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= d.size() || (d[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = (cp << 6) | (d[i++] & 0x3F);
    }
    return cp;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// Parses a PSF (version 1 or 2) font with a Unicode table and an 8-pixel
// glyph width. Single code points only; the sequences of the table are skipped.
std::optional<Font> parse_psf(const std::string& name, const std::vector<uint8_t>& d) {
    Font font;
    font.name = name;
    size_t glyph_at = 0, table_at = 0, count = 0, bytes = 0;
    bool psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        if (!(d[2] & 0x02)) return std::nullopt;  // no Unicode table
        count = (d[2] & 0x01) ? 512 : 256;
        bytes = d[3];
        font.height = d[3];
        glyph_at = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        psf2 = true;
        uint32_t header = le32(d, 8), flags = le32(d, 12);
        count = le32(d, 16);
        bytes = le32(d, 20);
        font.height = static_cast<int>(le32(d, 24));
        if (!(flags & 1) || le32(d, 28) != 8 || bytes != static_cast<size_t>(font.height)) return std::nullopt;
        glyph_at = header;
    } else {
        return std::nullopt;
    }
    table_at = glyph_at + count * bytes;
    if (font.height <= 0 || table_at > d.size()) return std::nullopt;

    size_t i = table_at;
    for (size_t g = 0; g < count && i < d.size(); ++g) {
        Glyph glyph(d.begin() + glyph_at + g * bytes, d.begin() + glyph_at + (g + 1) * bytes);
        bool in_sequence = false;
        bool first = true;
        auto add = [&](char32_t cp) {
            if (font.by_code_point.emplace(cp, glyph).second) font.primary[cp] = first;
            first = false;
        };
        if (psf2) {
            while (i < d.size() && d[i] != 0xFF) {
                if (d[i] == 0xFE) { in_sequence = true; ++i; continue; }
                char32_t cp = next_utf8(d, i);
                if (!in_sequence && cp != 0xFFFFFFFF) add(cp);
            }
            ++i;
        } else {
            while (i + 1 < d.size()) {
                char32_t cp = d[i] | d[i + 1] << 8;
                i += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) { in_sequence = true; continue; }
                if (!in_sequence) add(cp);
            }
        }
    }
    return font;
}

// The fonts of one height in search order: the broad sets first, then the
// others by name.
std::vector<Font> load_fonts(const std::filesystem::path& dir, int height) {
    const std::string suffix = "-VGA" + std::to_string(height) + ".psf.gz";
    static const char* const preferred[] = {"Uni2", "Uni1", "Lat15", "Lat2", "FullGreek", "Greek", "Uni3"};
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(n);
    }
    auto rank = [&](const std::string& n) {
        std::string stem = n.substr(0, n.size() - suffix.size());
        auto p = std::find(std::begin(preferred), std::end(preferred), stem);
        return static_cast<int>(p - std::begin(preferred));
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    });
    std::vector<Font> fonts;
    for (const auto& n : names) {
        auto data = read_gz(dir / n);
        if (!data) continue;
        auto font = parse_psf(n, *data);
        if (font && font->height == height) fonts.push_back(std::move(*font));
    }
    return fonts;
}

// Other code points that the fonts file the same shape under.
const std::multimap<char32_t, char32_t> kAlternates = {
    {0x25BA, 0x25B6}, {0x25BA, 0x25B8}, {0x25C4, 0x25C0}, {0x25C4, 0x25C2},
    {0x2219, 0x00B7}, {0x25AC, 0x2582}, {0x00B5, 0x03BC}, {0x00DF, 0x03B2},
    {0x03A9, 0x2126}, {0x2205, 0x03C6},
};

// The first font in order that drew a glyph for `cp` (or else for one of
// its alternates), else the first that lends one.
std::optional<Glyph> find_glyph(const std::vector<Font>& fonts, char32_t cp) {
    std::vector<char32_t> wanted{cp};
    auto [lo, hi] = kAlternates.equal_range(cp);
    for (auto a = lo; a != hi; ++a) wanted.push_back(a->second);
    for (bool drawn_for_it : {true, false}) {
        for (char32_t c : wanted) {
            for (const auto& f : fonts) {
                auto it = f.by_code_point.find(c);
                if (it != f.by_code_point.end() && (!drawn_for_it || f.primary.at(c))) return it->second;
            }
        }
    }
    return std::nullopt;
}

// Fits a taller glyph into `height` lines: blank edge lines go first (the
// side with more of them), then lines that repeat their upper neighbour,
// then the least inked pair of neighbours is merged.
Glyph shrink(Glyph g, int height) {
    auto blank = [](uint8_t b) { return b == 0; };
    while (static_cast<int>(g.size()) > height) {
        size_t top = 0, bottom = 0;
        while (top < g.size() && blank(g[top])) ++top;
        while (bottom < g.size() && blank(g[g.size() - 1 - bottom])) ++bottom;
        if (top == g.size()) { g.pop_back(); continue; }
        if (top > 0 || bottom > 0) {
            if (bottom >= top) g.pop_back(); else g.erase(g.begin());
            continue;
        }
        bool removed = false;
        for (size_t i = 1; i < g.size() && !removed; ++i) {
            if (g[i] == g[i - 1]) { g.erase(g.begin() + i); removed = true; }
        }
        if (removed) continue;
        size_t best = 0;
        int best_ink = 99;
        for (size_t i = 0; i + 1 < g.size(); ++i) {
            int ink = __builtin_popcount(g[i]) + __builtin_popcount(g[i + 1]);
            if (ink < best_ink) { best_ink = ink; best = i; }
        }
        g[best] |= g[best + 1];
        g.erase(g.begin() + best + 1);
    }
    return g;
}

uint8_t mirror(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) if (b & (1 << i)) r |= 0x80 >> i;
    return r;
}

// A glyph none of the fonts of this height has: the reversed not sign is
// the mirror of the not sign; anything else is fitted from the tallest set.
std::optional<Glyph> fallback(char32_t cp, int height, const std::vector<Font>& fonts,
                              const std::vector<Font>& tall) {
    if (cp == 0x2310) {
        if (auto g = find_glyph(fonts, 0x00AC)) {
            for (auto& b : *g) b = mirror(b);
            return g;
        }
    }
    auto g = find_glyph(tall, cp);
    if (!g) return std::nullopt;
    if (static_cast<int>(g->size()) > height) return shrink(*g, height);
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen FONTDIR OUTPUT.cpp\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::string out =
        "// Generated at build time from the console fonts; not part of the sources.\n"
        "#include <cstdint>\n\nnamespace pc::video {\n";
    int missing_total = 0;
    const std::vector<Font> tall = load_fonts(dir, 16);
    for (int height : {8, 14, 16}) {
        auto fonts = height == 16 ? tall : load_fonts(dir, height);
        if (fonts.empty()) {
            std::fprintf(stderr, "fontgen: no usable *-VGA%d.psf.gz font in %s\n", height, dir.c_str());
            return 1;
        }
        out += "extern const uint8_t kGlyphs" + std::to_string(height) + "[256 * " + std::to_string(height) +
               "] = {\n";
        for (int code = 0; code < 256; ++code) {
            Glyph glyph(height, 0);
            if (code != 0x00 && code != 0x20 && code != 0xFF) {
                char32_t cp = pc::text::cp437_to_unicode(static_cast<uint8_t>(code));
                bool found = false;
                if (auto g = find_glyph(fonts, cp)) {
                    glyph = *g;
                    found = true;
                }
                if (!found) {
                    if (auto g = fallback(cp, height, fonts, tall)) {
                        glyph = *g;
                    } else {
                        std::fprintf(stderr, "fontgen: warning: no %d-line glyph for code %02X (U+%04X)\n",
                                     height, code, static_cast<unsigned>(cp));
                        ++missing_total;
                    }
                }
            }
            out += "   ";
            char hex[8];
            for (uint8_t b : glyph) {
                std::snprintf(hex, sizeof hex, " 0x%02X,", b);
                out += hex;
            }
            std::snprintf(hex, sizeof hex, "  // %02X", code);
            out += hex;
            out += "\n";
        }
        out += "};\n";
    }
    out += "}  // namespace pc::video\n";

    // Write through a temporary so that an interrupted run leaves no half file.
    std::string tmp = std::string(argv[2]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "fontgen: cannot write %s: %s\n", tmp.c_str(), std::strerror(errno));
        return 1;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "fontgen: cannot write %s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    if (missing_total) std::fprintf(stderr, "fontgen: %d glyphs left blank\n", missing_total);
    return 0;
}
