// SPDX-License-Identifier: MIT
// AlphaPosition: letter jump. Shows the page that starts with the first item
// whose character at the compare position is not below the typed character,
// and highlights that item at the top unless col2 is 99 (a list that is only
// looked at, shown in one column).
#include <cstring>

#include "dirassist.h"

void AlphaPosition(int16_t letter, int16_t first_row, int16_t last_row, int16_t col1,
                   int16_t col2, int16_t width) {
    const bool highlight = col2 != 99;
    if (!highlight) col2 = 0;

    int16_t wanted = letter;
    if (wanted >= 'a' && wanted <= 'z') wanted = static_cast<int16_t>(wanted - ('a' - 'A'));
    if (wanted == ' ') wanted = 0;  // a blank finds the first item

    // A list of full paths (C:\...) is compared on the name after the last
    // backslash of item 0: for the directory list the first letter of the
    // top-level directory name.
    int16_t pos = 0;
    if (showarr[0][1] == ':') {
        pos = 3;
        const std::size_t len = strnlen(showarr[0], ENTRY_LEN - 1);
        for (std::size_t i = 0; i < len; ++i)
            if (showarr[0][i] == '\\') pos = static_cast<int16_t>(i + 1);
    }

    int16_t found = 0;
    const int16_t last = show_num < SHOW_ENTRIES ? show_num : static_cast<int16_t>(SHOW_ENTRIES - 1);
    for (int16_t i = 0; i <= last; ++i) {
        // Signed bytes: characters from 80h up sort below every typed one.
        if (static_cast<signed char>(showarr[i][pos]) >= wanted) {
            found = i;
            break;
        }
    }

    env_page_num = found;
    env_down = 1;
    EnvPage(first_row, last_row, col1, col2, width);
    if (highlight) ShowItem(first_row, col1, showarr[env_page_num], hwin);
}
