#include "pc/regs.h"
#include "hooks.h"

namespace pc {

int int86x(int intno, const REGS* inregs, REGS* outregs, SREGS* segregs) {
    // inregs and outregs may be the same block: the handler reads a copy of
    // the registers it was given and writes the ones handed back in place,
    // which start as those registers with the carry clear. The block is read
    // only once when it is both: the registers were just stored by the
    // caller, and a reload of them is what a BIOS call spent most on.
    const REGS in = *inregs;
    SREGS none;
    SREGS& seg = segregs ? *segregs : none;
    REGS& out = *outregs;
    if (outregs != inregs) out = *inregs;
    out.x.cflag = 0;
    switch (intno) {
    case 0x10: hooks::int10(in, out, seg); break;
    // Long work is mostly DOS calls: let the display show what was drawn
    // since its last picture (a notice before a scan) without taking events.
    case 0x13: hooks::catch_up(); hooks::int13(in, out, seg); break;
    case 0x21: hooks::catch_up(); hooks::int21(in, out, seg); break;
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
