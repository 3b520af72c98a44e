// SPDX-License-Identifier: MIT
#include "input/keys.h"

#include <array>

namespace pc::input {
namespace {

// Unicode of code page 437 characters 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Scan codes of the letter keys A to Z.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Scan codes of the unshifted and shifted characters of the other keys of
// the main block (US layout); 0 where a character has no key of its own.
uint8_t symbol_scan(uint8_t c) {
    switch (c) {
    case '1': case '!': return 0x02;
    case '2': case '@': return 0x03;
    case '3': case '#': return 0x04;
    case '4': case '$': return 0x05;
    case '5': case '%': return 0x06;
    case '6': case '^': return 0x07;
    case '7': case '&': return 0x08;
    case '8': case '*': return 0x09;
    case '9': case '(': return 0x0A;
    case '0': case ')': return 0x0B;
    case '-': case '_': return 0x0C;
    case '=': case '+': return 0x0D;
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27;
    case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29;
    case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33;
    case '.': case '>': return 0x34;
    case '/': case '?': return 0x35;
    case ' ': return scan::space;
    default: return 0;
    }
}

}  // namespace

uint8_t letter_scan(char c) {
    if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
    if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
    return 0;
}

std::optional<KeyWord> pc_key(GreyKey k, unsigned mods) {
    const bool alt = (mods & kAlt) != 0, ctrl = (mods & kCtrl) != 0;
    if (alt && ctrl) return std::nullopt;
    const auto n = static_cast<int>(k);
    if (k >= GreyKey::f1 && k <= GreyKey::f10) {
        const int i = n - static_cast<int>(GreyKey::f1);
        const int base = alt ? 0x68 : ctrl ? 0x5E : (mods & kShift) ? 0x54 : scan::f1;
        return extended_key(static_cast<uint8_t>(base + i));
    }
    if (k == GreyKey::f11 || k == GreyKey::f12 || k == GreyKey::centre || alt) return std::nullopt;
    static constexpr uint8_t kPlain[] = {scan::up, scan::down, scan::left, scan::right, scan::home,
                                         scan::end, scan::pgup, scan::pgdn, scan::ins, scan::del};
    // With Ctrl: 0 where only the enhanced functions report the key.
    static constexpr uint8_t kWithCtrl[] = {0, 0, 0x73, 0x74, 0x77, 0x75, 0x84, 0x76, 0, 0};
    const uint8_t s = ctrl ? kWithCtrl[n] : kPlain[n];
    if (s == 0) return std::nullopt;
    return extended_key(s);
}

KeyWord alt_key(char letter) { return extended_key(letter_scan(letter)); }

KeyWord ctrl_key(char letter) {
    const char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    return key_word(letter_scan(up), static_cast<uint8_t>(up - 'A' + 1));
}

KeyWord key_for_char(uint8_t c) {
    switch (c) {
    case 13: return key_word(scan::enter, 13);
    case 9: return key_word(scan::tab, 9);
    case 8: return key_word(scan::bksp, 8);
    case 27: return key_word(scan::esc, 27);
    default: break;
    }
    if (const uint8_t s = letter_scan(static_cast<char>(c)); s != 0) return key_word(s, c);
    return key_word(symbol_scan(c), c);
}

std::optional<uint8_t> cp437_from_unicode(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return static_cast<uint8_t>(c);
    if (c < 0xA0) return std::nullopt;
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] == c) return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

std::vector<std::string_view> utf8_chars(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (i + len > text.size()) len = 1;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) { len = 1; break; }
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

std::optional<std::vector<uint8_t>> cp437_from_utf8(std::string_view text) {
    std::vector<uint8_t> out;
    for (std::string_view ch : utf8_chars(text)) {
        const auto b0 = static_cast<unsigned char>(ch[0]);
        char32_t cp = 0;
        if (ch.size() == 1) {
            if (b0 >= 0x80) return std::nullopt;
            cp = b0;
        } else {
            cp = b0 & (0x7F >> ch.size());
            for (std::size_t k = 1; k < ch.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
            // An overlong form (a character in more bytes than it needs) is
            // not valid UTF-8: it would give a second spelling of one text.
            static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < kShortest[ch.size()]) return std::nullopt;
        }
        const auto code = cp437_from_unicode(cp);
        if (!code) return std::nullopt;
        out.push_back(*code);
    }
    return out;
}

}  // namespace pc::input
