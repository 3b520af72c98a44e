// SPDX-License-Identifier: MIT
// StrTerm: finds the last significant character among positions n down to 1
// (blanks and zero bytes are not significant), puts a zero byte after it and
// reports its offset; -1 and a zero byte at position 1 when there is none.
#include "dirassist.h"

void StrTerm(char* field, int16_t n, int16_t* last) {
    for (int16_t p = n; p >= 1; --p) {
        const char c = field[p - 1];
        if (c != ' ' && c != 0) {
            field[p] = 0;
            *last = static_cast<int16_t>(p - 1);
            return;
        }
    }
    field[0] = 0;
    *last = -1;
}
