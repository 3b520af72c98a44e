// EnvArray: joins a directory path and a file name into a list entry of
// width characters and inserts it in path order (ArrInsert); the counter
// goes up by one when the entry went in. A root directory (C:\) is followed
// by the name directly, any other by a backslash and the name. A result
// longer than width (a deep directory and a long name) is cut to width.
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
    if (n > 3 && n < PATH_LEN) work[n++] = '\\';
    for (std::size_t i = 0; name[i] != 0 && n < PATH_LEN; ++i) work[n++] = name[i];
    while (n < static_cast<std::size_t>(width)) work[n++] = ' ';
    work[width] = 0;
    ArrInsert(work, width, count);
    if (comp_HL_result != 0 && count) ++*count;
}
