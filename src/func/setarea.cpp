// SPDX-License-Identifier: MIT
// SetArea: erases a pixel rectangle to the background colour through a
// viewport clear; the colour only becomes the current drawing colour.
#include "dirassist.h"

void SetArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    pc::_setviewport(x1, y1, x2, y2);
    pc::_setcolor(colour);
    pc::_clearscreen(pc::_GVIEWPORT);
    pc::_setviewport(0, 0, 639, 479);
}
