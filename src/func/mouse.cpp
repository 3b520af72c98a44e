// SPDX-License-Identifier: MIT
// mouse: hands the register block (AX, BX, CX, DX) to the mouse driver,
// interrupt 33h, and stores the registers it answers with back into it.
// No in-use test here; the Mouse* wrappers make it.
#include "dirassist.h"

void mouse(int16_t* ax, int16_t* bx, int16_t* cx, int16_t* dx) {
    pc::REGS r{};
    r.x.ax = static_cast<uint16_t>(*ax);
    r.x.bx = static_cast<uint16_t>(*bx);
    r.x.cx = static_cast<uint16_t>(*cx);
    r.x.dx = static_cast<uint16_t>(*dx);
    pc::int86(0x33, &r, &r);
    *ax = static_cast<int16_t>(r.x.ax);
    *bx = static_cast<int16_t>(r.x.bx);
    *cx = static_cast<int16_t>(r.x.cx);
    *dx = static_cast<int16_t>(r.x.dx);
}
