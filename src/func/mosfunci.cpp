// SPDX-License-Identifier: MIT
// MosFuncInput: takes the function code from the keyboard or from a button
// press on a menu line, looking at the keyboard first on every pass. The code
// goes to dos_func_code; ilen is 1 when one was chosen, 0 after ESC or both
// buttons. A press off the menu lines is ignored and the wait goes on.
//
// The shell calls this only with the mouse in use, so the driver is called
// directly. The loop does not spin: kbhit() and driver function 3 each pause
// in the display's wait when there is nothing new.
#include "dirassist.h"

void MosFuncInput() {
    m1 = 1;  // show the pointer
    mouse(&m1, &m2, &m3, &m4);
    pc::_displaycursor(1);
    ilen = 1;
    for (;;) {
        if (pc::kbhit()) {
            const int16_t c = ReadKey();
            pc::_displaycursor(0);
            // Key and scan code are compared in one code space, as everywhere
            // the program reads a bare key.
            if (c == 27) {
                ilen = 0;
            } else {
                dos_func_code[0] = static_cast<char>(c);
                dos_func_code[1] = 0;
            }
            break;
        }
        m1 = 3;
        m2 = 0;
        mouse(&m1, &m2, &m3, &m4);
        if (m2 == 0) continue;
        pc::_displaycursor(0);
        if (m2 == 3) {  // both buttons: cancel, like ESC
            ilen = 0;
            MouseRelease();
            break;
        }
        MosDesFind(m4, m3);
        if (dos_func_code[0] != ' ') {
            // The click chose: it must not also answer the drive prompt.
            MouseRelease();
            break;
        }
    }
    m1 = 2;  // hide the pointer
    mouse(&m1, &m2, &m3, &m4);
}
