// FilePage: clears the list area of the removal (the pixel rectangle 18,245
// to 621,427, which stops 16 pixels above the one the paged list clears)
// and shows the page env_down asks for, as the paged list works it out: the
// first page when env_page_num is 299 or more. env_down is 0 afterwards.
#include <cstring>

#include "dirassist.h"

void FilePage(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width) {
    SetArea(18, 245, 621, 427, bclr);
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

    // The start must be a row with a text: a blank one, one above show_num
    // or off the table means the first row.
    if (env_page_num >= SHOW_ENTRIES - 1 || env_page_num < 0 || env_page_num > show_num) {
        env_page_num = 0;
    } else {
        const char* text = showarr[env_page_num];
        const std::size_t len = strnlen(text, PATH_LEN);
        std::size_t i = 0;
        while (i < len && text[i] == ' ') ++i;
        if (i == len) env_page_num = 0;
    }

    FilePrint(first_row, last_row, col1, col2, width, env_page_num);
    env_down = 0;
}
