// SPDX-License-Identifier: MIT
// CopyDeMark: narrows the file list to the rows the selection marked
// (RowMarked), in their order, and takes the marks off again so that each
// row holds its bare path. show_num becomes the index of the last
// row kept.
#include <cstring>

#include "dirassist.h"

namespace {

constexpr int16_t kLastRow = SHOW_ENTRIES - 1;

void move_up(int16_t to, int16_t from) {
    std::memcpy(showarr[to], showarr[from], ENTRY_LEN);
    std::memcpy(showsize[to], showsize[from], SIZE_FIELD);
    long_mark[to] = long_mark[from];
}

}  // namespace

void CopyDeMark() {
    // Compaction: find the first unmarked row among 0 to show_num, move the
    // rows after it up by one, and look again from row 0.
    while (show_num >= 0) {
        const int16_t last = show_num < kLastRow ? show_num : kLastRow;
        int16_t r = 0;
        while (r <= last && RowMarked(r)) ++r;
        if (r > last) break;

        const int16_t end = show_num + 1 < kLastRow ? static_cast<int16_t>(show_num + 1) : kLastRow;
        for (int16_t i = r; i < end; ++i) move_up(i, static_cast<int16_t>(i + 1));
        // The row left behind at the end takes no path any more. Its size
        // goes too: for a list of fewer than 299 files it is blank already,
        // but where the list reached the overflow row, that row's total
        // (files that were never listed, so never marked) would otherwise
        // stay behind a copy of itself and be counted with the marked files.
        StrBlank(showarr[end], 1, PATH_LEN);
        StrBlank(showsize[end], 1, SIZE_FIELD - 1);
        long_mark[end] = 0;
        --show_num;
    }

    // The marks off: the blank and "***" at the end of each kept row become
    // blanks and are cut away, up to the first blank row.
    int16_t kept = 0;
    for (int16_t r = 0; r <= kLastRow; ++r) {
        char* row = showarr[r];
        const int16_t n = RowLength(row);
        if (n == 0) break;
        // Only a mark in the row's text is cut: a row marked beside it, or
        // one not marked at all (there is none after the compaction), keeps
        // all of its path.
        if (!long_mark[r] && RowMarked(r)) StrBlank(row, static_cast<int16_t>(n - ROW_MARK_LEN + 1), n);
        int16_t end = 0;
        StrTerm(row, n, &end);
        ++kept;
    }
    show_num = static_cast<int16_t>(kept - 1);
    std::memset(long_mark, 0, sizeof long_mark);
}
