// SPDX-License-Identifier: MIT
// ClrArea: erases the rectangle of count - 1 cells from (row, col), with the
// two-pixel margin on the left that CalcXY gives. count is kept within the
// 1 to 130 that vline can measure.
#include "dirassist.h"

void ClrArea(int16_t row, int16_t col, int16_t colour, int16_t count) {
    if (count < 1) count = 1;
    if (count > VLINE_LEN) count = VLINE_LEN;
    StrBlank(vline, 1, VLINE_LEN - 1);
    vline[count - 1] = 0;
    CalcXY(row, col, vline);
    SetArea(x1_xy, y1_xy, x2_xy, y2_xy, colour);
}
