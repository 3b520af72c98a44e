// SPDX-License-Identifier: MIT
// CalcXY: the pixel rectangle of a text written at (row, col), into x1_xy,
// y1_xy, x2_xy, y2_xy. It starts two pixels left of the first cell, ends on
// the first pixel column after the text and leaves out the row's last line.
// Products of two integers are 16-bit, the rest float; each result is cut
// towards zero to 16 bits before the next line uses it.
#include <cstring>

#include "dirassist.h"

namespace {
int16_t trunc16(double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }
}  // namespace

void CalcXY(int16_t row, int16_t col, const char* text) {
    const int16_t len = static_cast<int16_t>(std::strlen(text));
    const int16_t col_px = static_cast<int16_t>((col - 1) * c_p);
    const int16_t len_px = static_cast<int16_t>(len * o_width);
    x1_xy = trunc16(col_px * c_p_factor - 2.0);
    y1_xy = trunc16(static_cast<int16_t>(row - 1) * r_factor * r_p);
    x2_xy = trunc16(x1_xy + len_px * c_p_factor + 2.0);
    y2_xy = trunc16(y1_xy + r_p * r_factor - 2.0);
}
