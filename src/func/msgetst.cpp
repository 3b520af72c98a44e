// SPDX-License-Identifier: MIT
// MouseGetStatus: waits until a button is down or a key is waiting. On
// return m2 holds the buttons (0 when a key ended the wait, or when the mouse
// is not in use) and m3, m4 the pointer position in pixels.
//
// The loop does not spin: kbhit() and driver function 3 each pause in the
// display's wait when they have nothing new to report.
#include "dirassist.h"

void MouseGetStatus() {
    m2 = 0;
    if (!MouseInUse()) return;
    for (;;) {
        if (pc::kbhit()) return;  // the key comes first, even with a button held
        m1 = 3;
        m2 = 0;
        mouse(&m1, &m2, &m3, &m4);
        if (m2 != 0) return;
    }
}
