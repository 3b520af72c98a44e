// EnvPage: clears the list area and shows the page env_down asks for: the
// next one (0), the previous one (-1, wrapping to the last page) or the one
// at env_page_num (1). A start past the items wraps to the first page.
// env_down is 0 again afterwards.
#include <cstring>

#include "dirassist.h"

void EnvPage(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width) {
    SetArea(18, 245, 621, 443, bclr);
    const int16_t size = col2 > 0 ? env_page : static_cast<int16_t>(env_page / 2);

    if (env_down < 0) {
        env_page_num = static_cast<int16_t>(env_page_num - size);
        if (env_page_num < 0) {
            env_page_num = static_cast<int16_t>(show_num - size + 1);
            if (env_page_num < 0) env_page_num = 0;
        }
    } else if (env_down == 0) {
        if (env_page_num >= SHOW_ENTRIES - 1)
            env_page_num = 0;
        else
            env_page_num = static_cast<int16_t>(env_page_num + size);
    }

    // The start must be a shown item. A negative start is not one either
    // (it can only come from a caller's own value) and would index before
    // the table.
    if (env_page_num >= SHOW_ENTRIES - 1 || env_page_num < 0 || env_page_num > show_num) {
        env_page_num = 0;
    } else {
        const char* item = showarr[env_page_num];
        const std::size_t len = strnlen(item, ENTRY_LEN);
        std::size_t i = 0;
        while (i < len && item[i] == ' ') ++i;
        if (i == len) env_page_num = 0;  // empty, or nothing but blanks
    }

    EnvPrint(first_row, last_row, col1, col2, width, env_page_num);
    env_down = 0;
}
