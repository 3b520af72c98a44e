// SPDX-License-Identifier: MIT
// StrCopy: source positions first to last go to destination positions at,
// at + 1, ...; a zero byte follows the last one copied (at position at when
// nothing is copied).
#include "dirassist.h"

void StrCopy(char* dst, const char* src, int16_t first, int16_t last, int16_t at) {
    int16_t d = at;
    for (int16_t p = first; p <= last; ++p, ++d) dst[d - 1] = src[p - 1];
    dst[d - 1] = 0;
}
