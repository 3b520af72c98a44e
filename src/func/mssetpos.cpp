// SPDX-License-Identifier: MIT
// MouseSetPos: driver function 4, puts the pointer on the centre of text
// cell (row, col): x = 8 col - 4, y = 16 row - 8 (when the mouse is in use).
#include "dirassist.h"

void MouseSetPos(int16_t row, int16_t col) {
    if (!MouseInUse()) return;
    m3 = static_cast<int16_t>(8 * col - 4);
    m4 = static_cast<int16_t>(16 * row - 8);
    m1 = 4;
    mouse(&m1, &m2, &m3, &m4);
}
