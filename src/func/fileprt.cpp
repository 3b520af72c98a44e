// SPDX-License-Identifier: MIT
// FilePrint: writes one page of the file list from row `start` on, one row
// per text row from first_row to last_row in column col1, then (when col2 is
// not 0) on in column col2. It walks the rows as the paged list does: blank
// rows and texts of 1 or 2 characters take no place, and the walk ends after
// row 299 at the latest.
#include "dirassist.h"

void FilePrint(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width,
               int16_t start) {
    EnvPrint(first_row, last_row, col1, col2, width, start);
}
