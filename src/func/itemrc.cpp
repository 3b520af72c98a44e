// SPDX-License-Identifier: MIT
// ItemRowCol: moves the highlighted item of the page on show: up (2) and
// down (3) by one row, turning to the previous or next page at the page's
// edges (and down from the last item back to the first page), to the first
// column (4), or to the other column (any other move).
#include "dirassist.h"

namespace {

// The item shown at (row, col): the second column carries on after the
// env_page / 2 items of the first.
const char* item_at(int16_t row, int16_t col, int16_t first_row, int16_t col2) {
    int idx = row - first_row + env_page_num;
    if (col2 > 0 && col == col2) idx += env_page / 2;
    // A position off the table has no item; an empty text frames nothing
    // there, in both colours alike.
    if (idx < 0 || idx >= SHOW_ENTRIES) return "";
    return showarr[idx];
}

}  // namespace

void ItemRowCol(int16_t* row, int16_t* col, int16_t move, int16_t first_row, int16_t last_row,
                int16_t col1, int16_t col2, int16_t width) {
    int current = *row - first_row + env_page_num;
    if (col2 > 0 && *col == col2) current += env_page / 2;
    ShowItem(*row, *col, item_at(*row, *col, first_row, col2), bclr);

    switch (move) {
    case 2:
        if (*row <= first_row) {
            env_down = -1;
            EnvPage(first_row, last_row, col1, col2, width);
            *row = first_row;
            *col = col1;
        } else {
            --*row;
        }
        break;
    case 3:
        if (*row >= last_row || current >= show_num) {
            env_down = 0;
            EnvPage(first_row, last_row, col1, col2, width);
            *row = first_row;
            *col = col1;
        } else {
            ++*row;
        }
        break;
    case 4:
        *col = col1;
        break;
    default:
        if (col2 != 0) *col = *col == col2 ? col1 : col2;
        break;
    }

    ShowItem(*row, *col, item_at(*row, *col, first_row, col2), hwin);
}
