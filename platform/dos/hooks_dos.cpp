// Placeholder until the DOS services land: every call fails as "invalid function".
#include "hooks.h"

namespace pc::hooks {
void int21(const REGS&, REGS& out, SREGS&) { out.x.ax = 1; out.x.cflag = 1; }
void int13(const REGS&, REGS& out, SREGS&) { out.h.ah = 0x80; out.x.cflag = 1; }
bool drive_ready(int) { return false; }
}  // namespace pc::hooks
