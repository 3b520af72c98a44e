// SPDX-License-Identifier: MIT
// CellAt: the text cell under a pointer position of the mouse driver, which
// reports pixels of the 640 x 480 screen: row y / 16 + 1 and column
// x / 8 + 1, both counted from 1. Either out-value may be left unasked.
#include "dirassist.h"

void CellAt(int16_t y, int16_t x, int16_t* row, int16_t* col) {
    if (row) *row = static_cast<int16_t>(y / 16 + 1);
    if (col) *col = static_cast<int16_t>(x / 8 + 1);
}
