// SPDX-License-Identifier: MIT
// RowMarked: whether the selection marked row r of the list on show: its
// text ends in the mark (a blank and "***"), or long_mark holds the mark of
// a path too long to take it. File paths hold no '*', so the mark is never
// taken from path characters. A row off the table is not marked.
#include <cstring>

#include "dirassist.h"

bool RowMarked(int r) {
    if (r < 0 || r >= SHOW_ENTRIES) return false;
    if (long_mark[r]) return true;
    const char* row = showarr[r];
    const int16_t n = RowLength(row);
    return n >= ROW_MARK_LEN && std::memcmp(row + n - ROW_MARK_LEN, ROW_MARK, ROW_MARK_LEN) == 0;
}
