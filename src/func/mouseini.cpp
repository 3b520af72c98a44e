// SPDX-License-Identifier: MIT
// MouseInit: driver function 0, reset the driver; m1 then holds its status
// and m2 the number of buttons. Nothing happens when the mouse is not in use.
#include "dirassist.h"

void MouseInit() {
    if (!MouseInUse()) return;
    m1 = 0;
    mouse(&m1, &m2, &m3, &m4);
}
