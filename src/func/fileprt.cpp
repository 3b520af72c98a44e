// FilePrint: writes one page of the file list from row `start` on, one row
// per text row from first_row to last_row in column col1, then (when col2 is
// not 0) on in column col2. Blank rows and texts of 1 or 2 characters take
// no place; the walk ends after row 299 at the latest.
#include <cstring>

#include "dirassist.h"

namespace {

// Blank as the writer would show it: nothing but blanks over the width, a
// zero byte counting as one more blank.
bool blank_row(const char* text, int16_t width) {
    for (int16_t i = 0; i < width; ++i)
        if (text[i] != ' ' && text[i] != 0) return false;
    return true;
}

}  // namespace

void FilePrint(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width,
               int16_t start) {
    if (width > PATH_LEN) width = PATH_LEN;
    if (start < 0) start = 0;
    int16_t row = first_row;
    int16_t col = col1;
    bool second_done = false;
    for (int16_t i = start; i < SHOW_ENTRIES; ++i) {
        const char* text = showarr[i];
        if (blank_row(text, width) || strnlen(text, ENTRY_LEN) < 3) continue;
        EnvPrt(text, row, col, width);
        if (++row > last_row) {
            if (col2 == 0 || second_done) return;
            second_done = true;
            col = col2;
            row = first_row;
        }
    }
}
