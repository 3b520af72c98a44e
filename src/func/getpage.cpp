// SPDX-License-Identifier: MIT
// getPage: the active display page (video BIOS 0Fh, BH).
#include "dirassist.h"

int16_t getPage() {
    pc::REGS r{};
    r.h.ah = 0x0F;
    pc::int86(0x10, &r, &r);
    return r.h.bh;
}
