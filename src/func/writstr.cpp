// SPDX-License-Identifier: MIT
// writString: writes a text without its trailing blanks, at most 47 and at
// most lchr + 1 characters. A text of blanks, or one whose only significant
// character is its first, is written with its blanks: that is how a line of
// blanks erases what stood there.
#include <cstring>

#include "dirassist.h"

void writString(const char* text, int16_t colour, int16_t pg) {
    const std::size_t len = std::strlen(text);
    const int16_t first_last = len > 47 ? 46 : static_cast<int16_t>(len - 1);
    int16_t last = first_last;
    while (last >= 0 && text[last] == ' ') --last;
    if (last <= 0) last = first_last;
    if (last > lchr) last = lchr;
    WrtRun(text, colour, pg, last);
}
