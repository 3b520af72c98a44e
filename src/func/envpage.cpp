// SPDX-License-Identifier: MIT
// EnvPage: clears the list area and shows the page env_down asks for: the
// next one (0), the previous one (-1, wrapping to the last page) or the one
// at env_page_num (1). A start past the items wraps to the first page.
// env_down is 0 again afterwards.
#include "dirassist.h"

void EnvPage(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width) {
    SetArea(18, 245, 621, 443, bclr);
    EnvStart(col2);
    EnvPrint(first_row, last_row, col1, col2, width, env_page_num);
    env_down = 0;
}
