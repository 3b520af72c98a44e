// SPDX-License-Identifier: MIT
// StrBlankCheck: flag 1 when positions 1 to n all hold blanks (a zero byte is
// not a blank); n <= 0 counts as blank.
#include "dirassist.h"

void StrBlankCheck(const char* field, int16_t n, int16_t* flag) {
    for (int16_t p = 1; p <= n; ++p)
        if (field[p - 1] != ' ') {
            *flag = 0;
            return;
        }
    *flag = 1;
}
