// CopyDeMark: narrows the file list to the rows the selection marked (their
// text ends in " ***", or long_mark holds the mark of a path too long to
// take it), in their order, and takes the marks off again so
// that each row holds its bare path. show_num becomes the index of the last
// row kept.
#include <cstring>

#include "dirassist.h"

namespace {

constexpr int16_t kLastRow = SHOW_ENTRIES - 1;

// Length of a row's text without the blanks behind it.
int16_t text_length(const char* row) {
    int16_t n = static_cast<int16_t>(strnlen(row, PATH_LEN));
    while (n > 0 && row[n - 1] == ' ') --n;
    return n;
}

// Whether the row's last three characters are exactly "***", or the row's
// mark is kept beside it.
bool marked(int16_t r) {
    if (long_mark[r]) return true;
    const char* row = showarr[r];
    const int16_t n = text_length(row);
    if (n < 3) return false;
    StrComp(row, "***", static_cast<int16_t>(n - 2), n, 1, 0);
    return comp_result == 0;
}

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
        while (r <= last && marked(r)) ++r;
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
        const int16_t n = text_length(row);
        if (n == 0) break;
        // Only a mark is cut: a row that does not end in " ***" (there is
        // none after the compaction) keeps all of its path.
        if (n >= 4 && std::memcmp(row + n - 4, " ***", 4) == 0) StrBlank(row, static_cast<int16_t>(n - 3), n);
        int16_t end = 0;
        StrTerm(row, n, &end);
        ++kept;
    }
    show_num = static_cast<int16_t>(kept - 1);
    std::memset(long_mark, 0, sizeof long_mark);
}
