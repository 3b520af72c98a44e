// SPDX-License-Identifier: MIT
// StrCompHL: path collation. Positions from to to (1-based, inclusive) of the
// first text are compared with the second text from position second_from,
// both advancing together; comp_HL_result becomes 0 (equal), -1 (first
// before second) or 1 (first after second). At each position the first rule
// that applies decides:
//   past `to`: equal; both blank: equal; second blank or ';': first after;
//   equal characters: next position;
//   either a DOS path character: first ';' or '\' before, else second '\'
//   after, else by plain codes;
//   two letters: compared as upper case, equal ones go on;
//   otherwise by plain signed 8-bit codes.
// So a blank or ';' ends a text, the backslash sorts below everything else
// (a directory's entries follow it directly) and letters ignore case.
#include <array>
#include <cstdint>

#include "dirassist.h"

namespace {
// What the rules ask of a character: whether DosChk finds it in dos_char,
// whether CharDec takes it for a letter. Asked once for every code, as the
// collation asks for every pair of characters it compares.
// kEnds marks the characters at which equal characters still decide (a
// blank, ';', the zero byte read as a blank).
constexpr uint8_t kDosChar = 1, kLetter = 2, kEnds = 4;
std::array<uint8_t, 256> char_classes() {
    std::array<uint8_t, 256> cls{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        cls[static_cast<std::size_t>(c)] =
            static_cast<uint8_t>((DosChk(ch, nullptr) != -1 ? kDosChar : 0) | (CharDec(ch, nullptr) != 0 ? kLetter : 0) |
                                 (ch == ' ' || ch == ';' || ch == 0 ? kEnds : 0));
    }
    return cls;
}

// The texts are fields blank-filled behind their terminator; a zero byte is
// read as the blank that follows it, so no comparison runs on past the end
// of a shorter text (every rule decides at a blank unless both are blank).
char at(const char* text, int pos) {
    const char c = text[pos - 1];
    return c == 0 ? ' ' : c;
}
}  // namespace

void StrCompHL(const char* first, const char* second, int16_t from, int16_t to,
               int16_t second_from) {
    static const std::array<uint8_t, 256> cls = char_classes();
    int i = from, j = second_from;
    if (i < 1 || j < 1) {
        comp_HL_result = 0;
        return;
    }
    // A character equal in both texts that ends neither (no blank, ';' or
    // zero byte) decides nothing: such a run is passed over at once. Paths
    // of one directory share their directory's text, so that is most of
    // every comparison.
    if (i <= to) {
        const char* a = first + (i - 1);
        const char* b = second + (j - 1);
        const char* const end = first + to;
        while (a < end && *a == *b && !(cls[static_cast<unsigned char>(*a)] & kEnds)) {
            ++a;
            ++b;
        }
        const int passed = static_cast<int>(a - (first + (i - 1)));
        i += passed;
        j += passed;
    }
    for (;; ++i, ++j) {
        if (i > to) {
            comp_HL_result = 0;
            return;
        }
        const char a = at(first, i), b = at(second, j);
        if (a == ' ' && b == ' ') {
            comp_HL_result = 0;
            return;
        }
        if (b == ' ' || b == ';') {
            comp_HL_result = 1;
            return;
        }
        if (a == b) continue;
        const uint8_t ca = cls[static_cast<unsigned char>(a)], cb = cls[static_cast<unsigned char>(b)];
        if ((ca | cb) & kDosChar) {
            if (a == ';' || a == '\\') {
                comp_HL_result = -1;
                return;
            }
            if (b == '\\') {
                comp_HL_result = 1;
                return;
            }
        } else {
            if (ca & cb & kLetter) {
                const char ua = (a >= 'a' && a <= 'z') ? static_cast<char>(a - 'a' + 'A') : a;
                const char ub = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 'a' + 'A') : b;
                if (ua == ub) continue;
                comp_HL_result = ua > ub ? 1 : -1;
                return;
            }
        }
        const int8_t sa = static_cast<int8_t>(a), sb = static_cast<int8_t>(b);
        comp_HL_result = sb > sa ? -1 : 1;
        return;
    }
}
