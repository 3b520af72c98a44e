// SPDX-License-Identifier: MIT
// EnvPrint: writes one page of the item list from item `start` on, one item
// per row from first_row to last_row in column col1, then (when col2 is not
// 0) on in column col2. Blank items and texts of 1 or 2 characters take no
// row; the walk ends after item 299 at the latest.
#include <cstring>

#include "dirassist.h"

namespace {

// Blank as EnvPrt would show it: nothing but blanks over the width, the
// zero byte that ends a text of blanks counting as one more blank.
bool blank_item(const char* item, int16_t width) {
    for (int16_t i = 0; i < width; ++i)
        if (item[i] != ' ' && item[i] != 0) return false;
    return true;
}

}  // namespace

void EnvPrint(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width,
              int16_t start) {
    if (width > ENTRY_LEN - 1) width = ENTRY_LEN - 1;
    if (start < 0) start = 0;
    int16_t row = first_row;
    int16_t col = col1;
    bool second_done = false;
    for (int16_t i = start; i < SHOW_ENTRIES; ++i) {
        const char* item = showarr[i];
        if (blank_item(item, width) || strnlen(item, ENTRY_LEN) < 3) continue;
        EnvPrt(item, row, col, width);
        if (++row > last_row) {
            if (col2 == 0 || second_done) return;
            second_done = true;
            col = col2;
            row = first_row;
        }
    }
}
