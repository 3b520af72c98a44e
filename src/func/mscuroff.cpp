// SPDX-License-Identifier: MIT
// MouseCursorOff: driver function 2, hide the pointer (when the mouse is in use).
#include "dirassist.h"

void MouseCursorOff() {
    if (!MouseInUse()) return;
    m1 = 2;
    mouse(&m1, &m2, &m3, &m4);
}
