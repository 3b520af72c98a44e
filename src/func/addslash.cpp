// SPDX-License-Identifier: MIT
// AddSlash: turns a list entry into its sort form: the path with one
// backslash appended (the root keeps its single one) and a zero byte after
// it, so that every directory sorts directly before its own subtree. Zero
// bytes and "{" above the path become blanks; a path that reaches the last
// two positions gets no backslash, there is no room for one.
#include "dirassist.h"

void AddSlash(char* entry, int16_t width) {
    for (int16_t i = static_cast<int16_t>(width - 1); i >= 0; --i) {
        if (entry[i] == 0 || entry[i] == '{') entry[i] = ' ';
        if (entry[i] == ' ') continue;
        if (entry[i] == '\\') {
            // In the last position the backslash itself gives way to the
            // zero byte, which must stay within the entry.
            entry[i == width - 1 ? i : i + 1] = 0;
        } else if (i == width - 1) {
            entry[i] = 0;
        } else if (i == width - 2) {
            entry[i + 1] = 0;
        } else {
            entry[i + 1] = '\\';
            entry[i + 2] = 0;
        }
        return;
    }
    if (width > 0) entry[0] = 0;  // all blank: the entry becomes empty
}
