// SPDX-License-Identifier: MIT
// ShowItem: a one-pixel frame in `colour` around the text's rectangle (the
// background colour takes it away again); cl and rw keep the column and row.
#include "dirassist.h"

void ShowItem(int16_t row, int16_t col, const char* text, int16_t colour) {
    CalcXY(row, col, text);
    gotoxy(col, row, page);
    pc::_setcolor(colour);
    pc::_rectangle(pc::_GBORDER, x1_xy, y1_xy, x2_xy, y2_xy);
    gotoxy(col, row, page);
    getxy(&cl, &rw, page);
}
