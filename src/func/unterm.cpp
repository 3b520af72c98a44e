// SPDX-License-Identifier: MIT
// UnTerm: every zero byte among positions 1 to n becomes a blank again.
#include "dirassist.h"

void UnTerm(char* field, int16_t n) {
    for (int16_t p = 1; p <= n; ++p)
        if (field[p - 1] == 0) field[p - 1] = ' ';
}
