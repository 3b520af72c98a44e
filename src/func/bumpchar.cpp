// SPDX-License-Identifier: MIT
// BumpChar: right-justifies a number text in a field of width characters:
// "0" becomes width fill characters (zero shows as blank), a text of exactly
// width characters stays, a shorter one moves to the right end with fill
// characters before it; a zero byte follows the width characters. The text
// buffer must hold width + 1 bytes.
//
// A text longer than the field would have to lose digits, and a size or
// count cut to its low (or high) digits reads as a wrong but plausible
// number. It becomes width '*' characters instead, which plainly says the
// figure does not fit; the readers of the size fields know that form.
#include <cstring>

#include "dirassist.h"

void BumpChar(char* text, int16_t width, char fill) {
    if (width < 1) return;
    const std::size_t len = strnlen(text, static_cast<std::size_t>(width) + 1);
    const std::size_t w = static_cast<std::size_t>(width);
    if (len == 1 && text[0] == '0') {
        std::memset(text, fill, w);
    } else if (len > w) {
        std::memset(text, '*', w);
    } else if (len < w) {
        std::memmove(text + (w - len), text, len);
        std::memset(text, fill, w - len);
    }
    text[w] = 0;
}
