// SPDX-License-Identifier: MIT
// StrBlank: positions first to last of a field become blanks, and a zero byte
// goes to position last + 1 (also when first > last, and nothing is blanked).
#include "dirassist.h"

void StrBlank(char* field, int16_t first, int16_t last) {
    int16_t p = first;
    for (; p <= last; ++p) field[p - 1] = ' ';
    field[last >= 0 ? last : 0] = 0;  // position last + 1; never before the field
}
