// SPDX-License-Identifier: MIT
// UnSlash: turns a sorted entry back from its sort form: zero bytes and "{"
// at the end become blanks and the appended backslash goes; the root's
// backslash (index 2) stays. The path is left padded with blanks.
#include "dirassist.h"

void UnSlash(char* entry, int16_t width) {
    for (int16_t i = static_cast<int16_t>(width - 1); i >= 0; --i) {
        char& c = entry[i];
        if (c == 0 || c == '{') {
            c = ' ';
        } else if (c == '\\') {
            if (i == 2) return;
            c = ' ';
        } else if (c != ' ') {
            return;
        }
    }
}
