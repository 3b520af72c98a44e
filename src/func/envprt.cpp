// SPDX-License-Identifier: MIT
// EnvPrt: writes one list item at (row, col) in htclr: exactly `width`
// characters of it, zero bytes among them shown as blanks.
#include "dirassist.h"

void EnvPrt(const char* item, int16_t row, int16_t col, int16_t width) {
    // An item is one entry of showarr: never look past its 50 characters.
    if (width > ENTRY_LEN - 1) width = ENTRY_LEN - 1;
    if (width < 1) return;
    char line[ENTRY_LEN];
    for (int16_t i = 0; i < width; ++i) line[i] = item[i] == 0 ? ' ' : item[i];
    line[width] = 0;
    pc::_settextposition(row, col);
    // Offsets 0 to width: the zero byte at offset width stops the writer, so
    // exactly width characters go out.
    WrtStrVarLen(line, htclr, page, width);
}
