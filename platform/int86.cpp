#include "pc/regs.h"
#include "hooks.h"

namespace pc {

int int86x(int intno, const REGS* inregs, REGS* outregs, SREGS* segregs) {
    REGS in = *inregs;  // inregs and outregs may be the same block
    SREGS none;
    SREGS& seg = segregs ? *segregs : none;
    REGS out = in;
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
    *outregs = out;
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
