// SPDX-License-Identifier: MIT
// InpMes: a framed message: the text in the highlight colour with a
// one-pixel frame in hwin around it, centred on the 80 columns when col is 0.
#include <cstring>

#include "dirassist.h"

void InpMes(int16_t row, int16_t col, const char* message) {
    // A message holds at most the 80 columns of a row; a longer one (a long
    // path on a confirmation line) is cut to them rather than centred off
    // the left edge.
    char cut[81];
    if (std::strlen(message) > 80) {
        std::memcpy(cut, message, 80);
        cut[80] = 0;
        message = cut;
    }
    const int16_t saved = lchr;
    const int16_t len = static_cast<int16_t>(std::strlen(message));
    lchr = static_cast<int16_t>(len + 4);
    if (col == 0) col = static_cast<int16_t>((80 - len) / 2 + 1);
    CalcXY(row, col, message);
    pc::_settextposition(row, col);
    WrtStrVarLen(message, htclr, page, lchr);
    pc::_setcolor(hwin);
    pc::_rectangle(pc::_GBORDER, x1_xy, y1_xy, x2_xy, y2_xy);
    pc::_setviewport(0, 0, static_cast<int16_t>(static_cast<int32_t>(c_p_factor * 639.0)),
                     static_cast<int16_t>(static_cast<int32_t>(r_p_factor * 479.0)));
    lchr = saved;
}
