// SPDX-License-Identifier: MIT
// EnvStart: works out the first item of the page to show from env_down and
// env_page_num, for a page of env_page items (two columns) or env_page / 2
// (one column): the next page (0; the first when env_page_num is 299 or
// more), the previous one (-1, wrapping to the last page) or the page at
// env_page_num (1). A start that is not a shown item (blank, above show_num,
// off the table) means the first page.
#include <cstring>

#include "dirassist.h"

void EnvStart(int16_t col2) {
    const int16_t size = col2 > 0 ? env_page : static_cast<int16_t>(env_page / 2);

    if (env_down < 0) {
        env_page_num = static_cast<int16_t>(env_page_num - size);
        if (env_page_num < 0) {
            // The last page ends at the last row of the table: a search
            // counts the files past it in show_num, but they have no row.
            const int16_t last = show_num < SHOW_ENTRIES - 1 ? show_num
                                                             : static_cast<int16_t>(SHOW_ENTRIES - 1);
            env_page_num = static_cast<int16_t>(last - size + 1);
            if (env_page_num < 0) env_page_num = 0;
        }
    } else if (env_down == 0) {
        if (env_page_num >= SHOW_ENTRIES - 1)
            env_page_num = 0;
        else
            env_page_num = static_cast<int16_t>(env_page_num + size);
    }

    // A negative start can only come from a caller's own value and would
    // index before the table.
    if (env_page_num >= SHOW_ENTRIES - 1 || env_page_num < 0 || env_page_num > show_num) {
        env_page_num = 0;
    } else {
        const char* item = showarr[env_page_num];
        const std::size_t len = strnlen(item, ENTRY_LEN);
        std::size_t i = 0;
        while (i < len && item[i] == ' ') ++i;
        if (i == len) env_page_num = 0;  // empty, or nothing but blanks
    }
}
