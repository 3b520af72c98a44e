// SPDX-License-Identifier: MIT
// SetColourRoles: the palette index of every colour role, fixed for the
// whole run: the outer frame 7, background 0, ordinary text 14, the first
// field labels 10, highlighted text 15, frames and window borders 11.
#include "dirassist.h"

void SetColourRoles() {
    border_clr = 7;
    bclr = 0;
    tclr = 14;
    alt_tclr = 10;
    htclr = 15;
    hwin = 11;
}
