// SPDX-License-Identifier: MIT
#include "text/cp437.h"

#include <iterator>

namespace pc::text {

namespace {
// Codes 0x00-0x1F, then 0x7F-0xFF; 0x20-0x7E are ASCII.
constexpr char16_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// Index 0 is code 0x7F, so a code sits at code - 0x7F and 0xFF is the last entry, 128.
constexpr char16_t kHigh[129] = {
    0x2302,  // 7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
}  // namespace

char32_t cp437_to_unicode(uint8_t code) {
    if (code < 0x20) return kLow[code];
    if (code < 0x7F) return code;
    return kHigh[code - 0x7F];
}

// The lead byte carries the length and top bits, each later byte six more bits. U+00E9 becomes C3
// A9, and U+2302 becomes E2 8C 82.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}


std::optional<uint8_t> cp437_from_unicode(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return static_cast<uint8_t>(c);
    // The lowest value in kHigh is 0xA0, so this drops control characters without losing a match.
    if (c < 0xA0) return std::nullopt;
    // Starts at 1 to pass over code 0x7F, whose symbol U+2302 does not count as printable. kLow is
    // not searched either, so U+263A gives nothing. U+00C7 is found at i = 1 and gives 0x80.
    for (std::size_t i = 1; i < std::size(kHigh); ++i)
        if (kHigh[i] == c) return static_cast<uint8_t>(0x7F + i);
    return std::nullopt;
}

// The pieces are views into the caller's bytes, which must outlive them. Joined in order they give
// back the whole text, since each step moves on by exactly the piece it stored.
std::vector<std::string_view> utf8_chars(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte tell the length: 110 is two bytes, 1110 three, 11110 four.
        // A stray continuation byte or any other value counts as one.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text falls back to a single byte, which also keeps
        // the loop below within bounds.
        if (i + len > text.size()) len = 1;
        // When a continuation byte is wrong only the lead is split off, and reading resumes right
        // after it: C3 41 gives C3, then the letter 41.
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) { len = 1; break; }
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

// Empty text gives an empty vector, not nullopt.
std::optional<std::vector<uint8_t>> cp437_from_utf8(std::string_view text) {
    std::vector<uint8_t> out;
    for (std::string_view ch : utf8_chars(text)) {
        const auto b0 = static_cast<unsigned char>(ch[0]);
        char32_t cp = 0;
        if (ch.size() == 1) {
            // utf8_chars() hands out a lone byte of 0x80 or more only where the sequence was
            // broken, so this is the test for invalid input.
            if (b0 >= 0x80) return std::nullopt;
            cp = b0;
        } else {
            // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
            // for four. C3 A9 starts as 3, then 3 << 6 | 0x29 gives 0xE9, which is code 0x82.
            cp = b0 & (0x7F >> ch.size());
            for (std::size_t k = 1; k < ch.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
            // An overlong form (a character in more bytes than it needs) is
            // not valid UTF-8: it would give a second spelling of one text.
            static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
            // Indexed by the byte count. C1 81 decodes to 0x41, below the 0x80 that two bytes must
            // reach, so it is refused.
            if (cp < kShortest[ch.size()]) return std::nullopt;
        }
        const auto code = cp437_from_unicode(cp);
        // One character without a code fails the whole text, line breaks and tabs included; no
        // partial result is returned.
        if (!code) return std::nullopt;
        out.push_back(*code);
    }
    return out;
}

}  // namespace pc::text
