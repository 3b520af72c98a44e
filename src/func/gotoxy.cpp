// SPDX-License-Identifier: MIT
// gotoxy: moves the BIOS cursor of a page to a zero-based column and row
// (video BIOS 02h).
#include "dirassist.h"

void gotoxy(int16_t col, int16_t row, int16_t pg) {
    pc::REGS r{};
    r.h.ah = 0x02;
    r.h.dl = static_cast<uint8_t>(col);
    r.h.dh = static_cast<uint8_t>(row);
    r.h.bh = static_cast<uint8_t>(pg);
    pc::int86(0x10, &r, &r);
}
