// SPDX-License-Identifier: MIT
// writChar: one character in a colour at the BIOS cursor of a page (video
// BIOS 09h, one copy); the cursor does not move.
#include "dirassist.h"

void writChar(int16_t c, int16_t colour, int16_t pg) {
    pc::REGS r{};
    r.h.ah = 0x09;
    r.h.al = static_cast<uint8_t>(c);
    r.h.bl = static_cast<uint8_t>(colour);
    r.h.bh = static_cast<uint8_t>(pg);
    r.x.cx = 1;
    pc::int86(0x10, &r, &r);
}
