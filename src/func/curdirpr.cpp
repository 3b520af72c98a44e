// SPDX-License-Identifier: MIT
// CurDirPrint: erases lchr cells at (row, col) and writes the text there in
// the highlight colour, no more of it than the cells erased: a longer text
// would run over what follows on the row.
#include "dirassist.h"

void CurDirPrint(const char* text, int16_t row, int16_t col) {
    char blanks[VLINE_LEN];
    const int16_t width = lchr < VLINE_LEN - 1 ? lchr : VLINE_LEN - 1;
    StrBlank(blanks, 1, width);
    pc::_settextposition(row, col);
    writString(blanks, bclr, page);
    pc::_settextposition(row, col);
    const int16_t saved = lchr;
    lchr = static_cast<int16_t>(width - 1);  // writString writes up to offset lchr
    writString(text, htclr, page);
    lchr = saved;
}
