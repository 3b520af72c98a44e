// SPDX-License-Identifier: MIT
#include "dos/names.h"

#include <algorithm>
#include <utility>

#include "text/cp437.h"

namespace pc::dos {

namespace {
constexpr unsigned char up(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Code page 437's small letters that have their capital in the code page.
constexpr std::pair<unsigned char, unsigned char> kCapital[] = {
    {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},  // ç ü é ä å
    {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8},  // æ ö ñ σ φ
};
// Small letters without one (â à ê ë è ï î ì ô ò û ù ÿ ƒ á í ó ú α ß π µ τ δ ε): a
// name holding one cannot be shown in upper case as DOS shows names.
constexpr unsigned char kNoCapital[] = {0x83, 0x85, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x93,
                                        0x95, 0x96, 0x97, 0x98, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3,
                                        0xE0, 0xE1, 0xE3, 0xE6, 0xE7, 0xEB, 0xEE};

// Upper case in code page 437: ASCII letters and the small letters above.
constexpr unsigned char up437(unsigned char c) {
    if (c < 0x80) return up(c);
    for (auto [small, capital] : kCapital)
        if (c == small) return capital;
    return c;
}

// A host name as code page 437 bytes, each character upper-cased where the
// code page has the capital; nothing when it is not valid UTF-8 or holds a
// character the code page has no printable code for.
std::optional<std::string> to_cp437_upper(std::string_view host) {
    auto codes = text::cp437_from_utf8(host);
    if (!codes) return std::nullopt;
    std::string r;
    for (uint8_t c : *codes) r += static_cast<char>(up437(c));
    return r;
}
}  // namespace

namespace {
// Every byte's answer, worked out once: the test runs for each character of
// every name a directory read converts.
constexpr std::array<bool, 256> kNameChar = [] {
    std::array<bool, 256> t{};
    for (unsigned c = 0x21; c < 0x7F; ++c) t[c] = true;
    for (char r : std::string_view(".\"*+,/:;<=>?[\\]|")) t[static_cast<unsigned char>(r)] = false;
    // Code page 437 characters: capitals and characters without case. The
    // blank at FFh is refused like the ASCII one.
    for (unsigned c = 0x80; c < 0xFF; ++c) t[c] = up437(static_cast<unsigned char>(c)) == c;
    for (unsigned char c : kNoCapital) t[c] = false;
    return t;
}();
}  // namespace

bool dos_name_char(unsigned char c) { return kNameChar[c]; }

namespace {
// 8.3 shape: at most 8 name characters, at most one dot followed by 1 to 3
// characters, every character accepted by `ok`.
template <class Ok>
bool shape_83(std::string_view n, Ok ok) {
    std::size_t dot = n.find('.');
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;  // "NAME." is not a host name DOS shows
    for (char c : base) if (!ok(static_cast<unsigned char>(c))) return false;
    for (char c : ext) if (!ok(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

bool valid_83(std::string_view n) {
    return shape_83(n, [](unsigned char c) { return c < 0x80 && dos_name_char(c); });
}

unsigned char upper_437(unsigned char c) { return up437(c); }

std::string upper_437(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(up437(static_cast<unsigned char>(c)));
    return r;
}

std::optional<std::string> dos_form(std::string_view host) {
    // Printable ASCII is itself in code page 437: no conversion needed.
    if (std::all_of(host.begin(), host.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
        if (host.size() > 12) return std::nullopt;
        std::string r = upper(host);
        if (!shape_83(r, dos_name_char)) return std::nullopt;
        return r;
    }
    auto r = to_cp437_upper(host);
    if (!r || !shape_83(*r, dos_name_char)) return std::nullopt;
    return r;
}

std::string host_form(std::string_view dos) {
    std::string r;
    for (char ch : dos) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) r += ch;
        else text::append_utf8(r, text::cp437_to_unicode(c));
    }
    return r;
}

std::string fold(std::string_view host) {
    if (auto r = to_cp437_upper(host)) return *r;
    return upper(host);
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(up(static_cast<unsigned char>(c)));
    return r;
}

std::optional<std::string> cut_83(std::string_view comp, bool wildcards) {
    if (comp == "." || comp == "..") return std::string(comp);
    // One pass: every character is checked, the first 8 of the name and 3
    // of the extension are kept, upper-cased; a second dot, or none before
    // it, is refused.
    char cut[12];
    std::size_t n = 0, in_part = 0;
    bool in_ext = false;
    for (const char ch : comp) {
        if (ch == '.') {
            if (in_ext || in_part == 0) return std::nullopt;
            in_ext = true;
            in_part = 0;
            continue;
        }
        const unsigned char c = up437(static_cast<unsigned char>(ch));
        if (!dos_name_char(c) && !(wildcards && (c == '*' || c == '?'))) return std::nullopt;
        if (in_part < (in_ext ? 3u : 8u)) {
            if (in_ext && in_part == 0) cut[n++] = '.';
            cut[n++] = static_cast<char>(c);
        }
        ++in_part;
    }
    if (n == 0) return std::nullopt;
    return std::string(cut, n);
}

Fcb to_fcb(std::string_view n) {
    Fcb f;
    f.fill(' ');
    if (n == "." || n == "..") {
        for (std::size_t i = 0; i < n.size(); ++i) f[i] = '.';
        return f;
    }
    std::size_t dot = n.find('.');
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    auto fill = [&](std::string_view part, std::size_t at, std::size_t len) {
        for (std::size_t i = 0; i < len && i < part.size(); ++i) {
            if (part[i] == '*') {
                for (std::size_t j = i; j < len; ++j) f[at + j] = '?';
                return;
            }
            f[at + i] = static_cast<char>(up437(static_cast<unsigned char>(part[i])));
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return f;
}

bool fcb_match(const Fcb& p, const Fcb& n) {
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

AliasStem alias_stem(std::string_view host) {
    std::size_t start = host.find_first_not_of('.');
    std::string_view rest = start == std::string_view::npos ? std::string_view{} : host.substr(start);
    std::size_t dot = rest.rfind('.');
    std::string_view base = rest.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    auto conv = [](std::string_view part, std::size_t len) {
        std::string r;
        for (char ch : part) {
            if (r.size() == len) break;
            unsigned char c = up(static_cast<unsigned char>(ch));
            if (c == ' ' || c == '.') continue;  // dropped, as in generated names everywhere
            r += c < 0x80 && dos_name_char(c) ? static_cast<char>(c) : '_';
        }
        return r;
    };
    AliasStem s{conv(base, 8), conv(ext, 3)};
    if (s.base.empty()) s.base.push_back('_');
    return s;
}

std::string alias_name(const AliasStem& s, unsigned n) {
    std::string tail = std::to_string(n);
    tail.insert(tail.begin(), '~');
    std::size_t keep = tail.size() >= 8 ? 1 : 8 - tail.size();
    std::string r(s.base, 0, std::min(keep, s.base.size()));
    r += tail;
    if (!s.ext.empty()) {
        r += '.';
        r += s.ext;
    }
    return r;
}

}  // namespace pc::dos
