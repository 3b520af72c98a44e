// SPDX-License-Identifier: MIT
// getxy: the zero-based BIOS cursor of a page (video BIOS 03h).
#include "dirassist.h"

void getxy(int16_t* col, int16_t* row, int16_t pg) {
    pc::REGS r{};
    r.h.ah = 0x03;
    r.h.bh = static_cast<uint8_t>(pg);
    pc::int86(0x10, &r, &r);
    *col = r.h.dl;
    *row = r.h.dh;
}
