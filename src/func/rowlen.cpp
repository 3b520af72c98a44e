// SPDX-License-Identifier: MIT
// RowLength: the length of a row's text of the list on show, up to its zero
// byte (within the PATH_LEN characters of the row) and without the blanks
// behind it.
#include <cstring>

#include "dirassist.h"

int16_t RowLength(const char* row) {
    int16_t n = static_cast<int16_t>(strnlen(row, PATH_LEN));
    while (n > 0 && row[n - 1] == ' ') --n;
    return n;
}
