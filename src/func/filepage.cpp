// SPDX-License-Identifier: MIT
// FilePage: clears the list area of the removal (the pixel rectangle 18,245
// to 621,427, which stops 16 pixels above the one the paged list clears)
// and shows the page env_down asks for, as the paged list works it out: the
// first page when env_page_num is 299 or more. env_down is 0 afterwards.
#include "dirassist.h"

void FilePage(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width) {
    SetArea(18, 245, 621, 427, bclr);
    EnvStart(col2);
    FilePrint(first_row, last_row, col1, col2, width, env_page_num);
    env_down = 0;
}
