// SPDX-License-Identifier: MIT
#include "pc/regs.h"
#include "hooks.h"
#include "video/adapter.h"

namespace pc {

int int86x(int intno, const REGS* inregs, REGS* outregs, SREGS* segregs) {
    // inregs and outregs may be the same block. The registers handed back
    // start as the ones given, with the carry clear, and are written in
    // place.
    SREGS none;
    SREGS& seg = segregs ? *segregs : none;
    REGS& out = *outregs;
    if (intno == 0x10) {
        // The video BIOS reads every register it takes before it writes one
        // (and never the carry), so it works on the returned block alone:
        // the caller has just stored the registers, and copying them first
        // was what a character written through it spent most on.
        if (outregs != inregs) out = *inregs;
        out.x.cflag = 0;
        hooks::int10(out, out, seg);
        // AX as its two halves: the caller has just stored them one by one,
        // and a word read of two byte stores waits for both to reach memory
        // (volatile, so that the two reads are not made one).
        const volatile BYTEREGS& half = out.h;
        return half.al | half.ah << 8;
    }
    // The other handlers read a copy of the registers given.
    const REGS in = *inregs;
    out = in;
    out.x.cflag = 0;
    switch (intno) {
    // Long work is mostly DOS calls: let the display show what was drawn
    // since its last picture (a notice before a scan) without taking events.
    case 0x13: video::program_busy(); hooks::int13(in, out, seg); break;
    case 0x21: video::program_busy(); hooks::int21(in, out, seg); break;
    case 0x33: hooks::int33(in, out, seg); break;
    default: break;  // no handler installed: registers come back unchanged
    }
    return out.x.ax;
}

int int86(int intno, const REGS* inregs, REGS* outregs) {
    return int86x(intno, inregs, outregs, nullptr);
}

int intdos(const REGS* inregs, REGS* outregs) { return int86x(0x21, inregs, outregs, nullptr); }

int intdosx(const REGS* inregs, REGS* outregs, SREGS* segregs) {
    return int86x(0x21, inregs, outregs, segregs);
}

}  // namespace pc
