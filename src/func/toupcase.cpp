// SPDX-License-Identifier: MIT
// ToUpCase: a zero-terminated text upper-cased in place as DOS upper-cases
// file names (its country-dependent capitalization, int 21h function 6522h):
// the letters a to z and the code page's small letters that have a capital
// there, so that a name shows exactly as it will be made or found. Every
// other byte stays as it is.
#include "dirassist.h"

void ToUpCase(char* text) {
    pc::REGS in{}, out{};
    pc::SREGS sr{};
    in.x.ax = 0x6522;
    sr.ds = reinterpret_cast<uint8_t*>(text);
    in.x.dx = 0;
    pc::intdosx(&in, &out, &sr);
}
