// SPDX-License-Identifier: MIT
// Register interface of the emulated PC: the software interrupts the program
// issues (video BIOS 10h, BIOS disk 13h, DOS 21h, mouse driver 33h) are
// dispatched from here to the services that stand in for them.
#pragma once
#include <cstdint>

namespace pc {

struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag;
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    WORDREGS x;
    BYTEREGS h;
};

// Segment registers. On this machine a segment is the host address of the
// memory it starts at, so DS:DX is simply `ds + dx`. Services that take a
// buffer (DS:DX, DS:SI) or hand one back (ES:BX) use these.
struct SREGS {
    uint8_t* es = nullptr;
    uint8_t* cs = nullptr;
    uint8_t* ss = nullptr;
    uint8_t* ds = nullptr;
};

// A far pointer from a segment and an offset.
inline uint8_t* MK_FP(uint8_t* seg, uint16_t off) { return seg + off; }

// Issue software interrupt `intno`. Returns AX after the call; outregs.x.cflag
// is non-zero when the service reports failure (carry flag set).
int int86(int intno, const REGS* inregs, REGS* outregs);
int int86x(int intno, const REGS* inregs, REGS* outregs, SREGS* segregs);
// DOS (int 21h) shorthand.
int intdos(const REGS* inregs, REGS* outregs);
int intdosx(const REGS* inregs, REGS* outregs, SREGS* segregs);

}  // namespace pc
