// Placeholder until the input devices and displays land.
#include "hooks.h"

namespace pc::hooks {
void int33(const REGS&, REGS& out, SREGS&) { out.x.ax = 0; }
void screen_changed() {}
}  // namespace pc::hooks

#include "pc/pc.h"
namespace pc {
void boot() {}
}  // namespace pc
