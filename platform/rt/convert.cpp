// SPDX-License-Identifier: MIT
#include "pc/convert.h"

namespace pc {

namespace {

// Accumulates in unsigned arithmetic, so over-long digit strings wrap modulo
// 2^32 the way the 16- and 32-bit library did, with no undefined overflow.
uint32_t parse(const char* s) {
    if (!s) return 0;
    while (*s == ' ' || *s == '\t') ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    uint32_t v = 0;
    // Stops at the first non-digit: "12ab" gives 12, and no digits give 0.
    for (; *s >= '0' && *s <= '9'; ++s) v = v * 10u + static_cast<uint32_t>(*s - '0');
    return neg ? 0u - v : v;
}

char* format(uint32_t magnitude, bool minus, char* buf, int radix) {
    if (!buf) return buf;
    if (radix < 2 || radix > 36) {
        buf[0] = '\0';
        return buf;
    }
    // Room for 32 digits, the longest case, radix 2. Digits come out lowest first and are copied
    // back reversed.
    char tmp[33];
    int n = 0;
    // The body runs once even for zero, which gives "0".
    do {
        const uint32_t d = magnitude % static_cast<uint32_t>(radix);
        tmp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude);
    char* p = buf;
    if (minus) *p++ = '-';
    while (n) *p++ = tmp[--n];
    *p = '\0';
    return buf;
}

}  // namespace

// Keeps the low 16 bits: "40000" comes back as -25536.
int16_t atoi(const char* s) { return static_cast<int16_t>(static_cast<uint16_t>(parse(s))); }

int32_t atol(const char* s) { return static_cast<int32_t>(parse(s)); }

char* itoa(int16_t value, char* buf, int radix) {
    // Widened before negating, so -32768 becomes 32768 without overflow.
    if (radix == 10 && value < 0) return format(static_cast<uint32_t>(-static_cast<int32_t>(value)), true, buf, radix);
    // Going through 16 bits keeps the sign from spreading: -1 in radix 16 is "ffff".
    return format(static_cast<uint16_t>(value), false, buf, radix);
}

char* ltoa(int32_t value, char* buf, int radix) {
    const uint32_t bits = static_cast<uint32_t>(value);
    // Unsigned negation also holds for the lowest value, whose magnitude 2147483648 doesn't fit
    // int32_t.
    if (radix == 10 && value < 0) return format(0u - bits, true, buf, radix);
    return format(bits, false, buf, radix);
}

char* ultoa(uint32_t value, char* buf, int radix) { return format(value, false, buf, radix); }

}  // namespace pc
