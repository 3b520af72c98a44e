// SPDX-License-Identifier: MIT
// ReadKey: waits for a key and gives its code: the character, or for an
// extended key (whose first code is 0) the scan code that follows. Both come
// in one code space, so that a letter and a scan code of the same value act
// alike wherever a bare key is compared. *extended, when asked for, tells
// the two apart.
#include "dirassist.h"

int16_t ReadKey(bool* extended) {
    int16_t c = static_cast<int16_t>(pc::getch());
    const bool scan = c == 0;
    if (scan) c = static_cast<int16_t>(pc::getch());
    if (extended) *extended = scan;
    return c;
}
