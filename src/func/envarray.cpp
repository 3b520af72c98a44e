// SPDX-License-Identifier: MIT
// EnvArray: joins a directory path and a file name into a list entry of
// width characters and inserts it in path order (ArrInsert); the counter
// goes up by one when the entry went in. A root directory (C:\) is followed
// by the name directly, any other by a backslash and the name.
//
// A result longer than width (a deep directory and a long name) is left out
// of the list rather than cut: a cut path can name another file (DATA.BAK
// cut to DATA. is DATA to DOS), and the list is what gets erased.
#include <cstring>

#include "dirassist.h"

void EnvArray(const char* directory, const char* name, int16_t width, int16_t* count) {
    if (width < 1) return;
    if (width > PATH_LEN) width = PATH_LEN;
    char work[ENTRY_LEN + 16];
    std::memset(work, ' ', PATH_LEN);
    std::memcpy(work, directory, strnlen(directory, PATH_LEN));
    int16_t last = -1;
    StrTerm(work, PATH_LEN, &last);
    std::size_t n = static_cast<std::size_t>(last + 1);
    const std::size_t name_len = std::strlen(name);
    if (n + (n > 3 ? 1 : 0) + name_len > static_cast<std::size_t>(width)) {
        comp_HL_result = 0;  // not entered
        return;
    }
    if (n > 3) work[n++] = '\\';
    std::memcpy(work + n, name, name_len);
    n += name_len;
    while (n < static_cast<std::size_t>(width)) work[n++] = ' ';
    work[width] = 0;
    ArrInsert(work, width, count);
    if (comp_HL_result != 0 && count) ++*count;
}
