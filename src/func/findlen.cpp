// SPDX-License-Identifier: MIT
// FindLength: offset of the last significant character among positions 1 to
// n, or 0 when there is none. The field is not changed.
#include "dirassist.h"

void FindLength(const char* field, int16_t* last, int16_t n) {
    for (int16_t p = n; p >= 1; --p) {
        const char c = field[p - 1];
        if (c != ' ' && c != 0) {
            *last = static_cast<int16_t>(p - 1);
            return;
        }
    }
    *last = 0;
}
