// SPDX-License-Identifier: MIT
// One mouse driver call (int 33h) for the input and display tests.
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace testsupport {

struct MouseRegs {
    uint16_t ax, bx, cx, dx;
};

inline MouseRegs mouse_call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    pc::REGS r{};
    r.x.ax = ax;
    r.x.cx = cx;
    r.x.dx = dx;
    pc::int86(0x33, &r, &r);
    return {r.x.ax, r.x.bx, r.x.cx, r.x.dx};
}

}  // namespace testsupport
