// SPDX-License-Identifier: MIT
// ReStorePalette: on the way out after a configured palette, the background
// goes back to black, the screen is cleared and palette register 0 is set to
// colour 0 through the video BIOS.
#include "dirassist.h"

void ReStorePalette() {
    pc::_setbkcolor(0);
    pc::_clearscreen(pc::_GCLEARSCREEN);
    pc::REGS r{};
    r.x.ax = 0x1000;
    r.h.bl = 0;
    r.h.bh = 0;
    pc::int86(0x10, &r, &r);
}
