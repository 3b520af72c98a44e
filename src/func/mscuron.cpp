// SPDX-License-Identifier: MIT
// MouseCursorOn: driver function 1, show the pointer (when the mouse is in use).
#include "dirassist.h"

void MouseCursorOn() {
    if (!MouseInUse()) return;
    m1 = 1;
    mouse(&m1, &m2, &m3, &m4);
}
