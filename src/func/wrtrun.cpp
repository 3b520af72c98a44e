// SPDX-License-Identifier: MIT
// WrtRun: writes the characters at offsets 0 to last, stopping early at a
// zero byte, moving the BIOS cursor on after each one: to the next column,
// or to column 0 of the next row after the last column. The row is not
// limited; callers stay on the screen.
#include "dirassist.h"

void WrtRun(const char* text, int16_t colour, int16_t pg, int16_t last) {
    int16_t columns = 0, col = 0, row = 0;
    getMode(&columns);
    getxy(&col, &row, pg);
    for (int16_t i = 0; i <= last && text[i] != 0; ++i) {
        writChar(static_cast<uint8_t>(text[i]), colour, pg);
        if (col >= columns - 1) {
            col = 0;
            ++row;
        } else {
            ++col;
        }
        gotoxy(col, row, pg);
    }
}
