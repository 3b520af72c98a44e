// SPDX-License-Identifier: MIT
// getMode: the current video mode (video BIOS 0Fh); columns receives the
// number of text columns.
#include "dirassist.h"

int16_t getMode(int16_t* columns) {
    pc::REGS r{};
    r.h.ah = 0x0F;
    pc::int86(0x10, &r, &r);
    *columns = r.h.ah;
    return r.h.al;
}
