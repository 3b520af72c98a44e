// SPDX-License-Identifier: MIT
// MouseRelease: waits until no mouse button is down any more (each reading
// that finds nothing new waits for input, so this does not spin). The
// register block keeps the reading that saw the buttons down.
//
// The driver reports the buttons held at each reading, and a click lasts
// through several readings. Every wait that acts on a click calls this
// before it goes on, so that one click is one answer: otherwise the next
// wait, which puts the pointer on its own field or line, would take the same
// click again (a click on a menu line would also accept the drive prompt,
// a click marking a file would mark the lines below it too).
#include "dirassist.h"

void MouseRelease() {
    if (!MouseInUse()) return;
    const int16_t buttons = m2, x = m3, y = m4;
    do {
        m1 = 3;
        m2 = 0;
        mouse(&m1, &m2, &m3, &m4);
    } while (m2 != 0);
    m2 = buttons;
    m3 = x;
    m4 = y;
}
