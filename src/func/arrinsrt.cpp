// SPDX-License-Identifier: MIT
// ArrInsert: puts a blank-padded entry into the file list among rows 0 to
// *count - 1 in path order (StrCompHL over its first width characters) and
// gives the row that took it its size text (FileShow). An entry equal to a
// listed one goes in front of it, so among equal entries the newer comes
// first. comp_HL_result is non-zero when the entry went in; *count is not
// changed (the caller counts).
#include <cstring>

#include "dirassist.h"

void ArrInsert(const char* entry, int16_t width, int16_t* count) {
    comp_HL_result = 1;
    const int16_t n = count ? *count : -1;
    // Rows 0 to 298 hold files, row 299 is the overflow row: an entry that
    // would push a row into it (or a count that is no count) is refused, and
    // comp_HL_result 0 tells the caller nothing went in.
    if (n < 0 || n >= SHOW_ENTRIES - 1 || width < 1) {
        comp_HL_result = 0;
        return;
    }
    if (width > PATH_LEN) width = PATH_LEN;

    int16_t r = 0;
    if (n > 0) {
        for (; r < n; ++r) {
            StrCompHL(entry, showarr[r], 1, width, 1);
            if (comp_HL_result == 0) comp_HL_result = -1;
            if (comp_HL_result == -1) break;
        }
        // r == n: after every listed row; row n is the blank one below them.
        for (int16_t m = n; m > r; --m) {
            std::memcpy(showarr[m], showarr[m - 1], ENTRY_LEN);
            std::memcpy(showsize[m], showsize[m - 1], SIZE_FIELD);
        }
        comp_HL_result = 1;
    }
    char* row = showarr[r];
    std::memset(row, ' ', PATH_LEN);
    std::memcpy(row, entry, strnlen(entry, static_cast<std::size_t>(width)));
    row[width] = 0;
    FileShow(r);
}
