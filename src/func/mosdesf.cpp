// SPDX-License-Identifier: MIT
// MosDesFind: the code of the menu line under pointer position (y, x) in
// pixels goes into dos_func_code; a blank when no line is there. The hit
// table frow/fcol/fend/fcd ends at an entry whose row and column are both 0,
// and never beyond its MENU_ENTRIES entries.
#include "dirassist.h"

void MosDesFind(int16_t y, int16_t x) {
    StrBlank(dos_func_code, 1, 1);
    int16_t row = 0, col = 0;
    CellAt(y, x, &row, &col);
    for (int i = 0; i < MENU_ENTRIES; ++i) {
        if (fcol[i] == 0 && frow[i] == 0) break;
        if (frow[i] == row && fcol[i] <= col && col <= fend[i]) {
            // The code is the low byte of the entry, read as a one-character text.
            const char code[2] = {static_cast<char>(fcd[i] & 0xFF), 0};
            StrCopy(dos_func_code, code, 1, 1, 1);
            break;
        }
    }
}
