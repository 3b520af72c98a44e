// SPDX-License-Identifier: MIT
// Decimal conversions of the DOS C library, with its integer widths: int is
// 16 bits and long 32 bits, and a number too large for them wraps around as
// it does there, instead of being undefined.
#pragma once
#include <cstdint>

namespace pc {

// Leading blanks and tabs are skipped, an optional sign is taken, digits are
// read up to the first non-digit; no digits give 0.
int16_t atoi(const char* s);
int32_t atol(const char* s);

// The text of a number in radix 2 to 36 (lower-case letters), into buf, which
// must hold 17 bytes for itoa and 33 for ltoa and ultoa in radix 2. Radix 10
// writes a minus sign for negative values; other radixes show the bits as
// unsigned, as the DOS C library does. Return buf; an invalid radix gives "".
char* itoa(int16_t value, char* buf, int radix);
char* ltoa(int32_t value, char* buf, int radix);
char* ultoa(uint32_t value, char* buf, int radix);

}  // namespace pc
