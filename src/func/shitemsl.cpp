// SPDX-License-Identifier: MIT
// ShowItemSelect: the selection on the page on show. Arrows move the
// highlight, PgUp / PgDn and clicks above or below the list turn the page,
// a blank or a letter jumps, Enter or a click on an item's text chooses
// (ilen 1), ESC or both buttons cancel (ilen 0). The chosen item is
// showarr[env_page_num + *row - first_row].
//
// Keys are compared in one code space: extended keys by their scan code,
// others by their character, so H I K M P Q act as Up PgUp Left Right Down
// PgDn.
#include <cstring>

#include "dirassist.h"

namespace {

const char kHelp[] = "Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC";

// The entry shown at index idx, or an empty text for one off the table.
const char* entry(int idx) { return idx >= 0 && idx < SHOW_ENTRIES ? showarr[idx] : ""; }

bool blank_text(const char* text) {
    for (; *text; ++text)
        if (*text != ' ') return false;
    return true;
}

}  // namespace

void ShowItemSelect(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2,
                    int16_t width, int16_t* page_start, int16_t* row, int16_t* col) {
    ClrArea(29, 4, bclr, 74);
    InpMes(29, 0, kHelp);

    bool top = true;  // a page was shown: highlight its first item
    for (;;) {
        if (top) {
            ShowItem(first_row, col1, entry(env_page_num), hwin);
            *row = first_row;
            *col = col1;
            top = false;
        }

        MouseCursorOn();
        MouseSetPos(28, 4);
        MouseGetStatus();
        MouseCursorOff();
        if (m2 != 0) MouseRelease();  // one click, one answer

        if (m2 != 0) {
            if (m2 == 3) {
                ilen = 0;
                break;
            }
            int16_t click_row = 0, click_col = 0;
            CellAt(m4, m3, &click_row, &click_col);
            if (click_row < first_row) {
                env_down = -1;
                EnvPage(first_row, last_row, col1, col2, width);
                top = true;
                continue;
            }
            if (click_row > last_row) {
                env_down = 0;
                EnvPage(first_row, last_row, col1, col2, width);
                top = true;
                continue;
            }
            const char* clicked = entry(env_page_num + click_row - first_row);
            const int16_t len = static_cast<int16_t>(strnlen(clicked, ENTRY_LEN - 1));
            if (len == 0 || blank_text(clicked) || click_col > col1 + len - 1) continue;
            int current = *row - first_row + env_page_num;
            if (col2 > 0 && *col == col2) current += env_page / 2;
            ShowItem(*row, *col, entry(current), bclr);
            *row = click_row;
            *col = col1;
            ShowItem(click_row, col1, clicked, hwin);
            ilen = 1;
            break;
        }

        const int16_t c = ReadKey();
        ch = c;
        if (c == KEY_PGDN) {
            env_down = 0;
            EnvPage(first_row, last_row, col1, col2, width);
            top = true;
        } else if (c == KEY_PGUP) {
            env_down = -1;
            EnvPage(first_row, last_row, col1, col2, width);
            top = true;
        } else if (c == 0x0D) {
            ilen = 1;
            break;
        } else if (c == 0x1B) {
            ilen = 0;
            break;
        } else if (c == 0x48) {
            ItemRowCol(row, col, 2, first_row, last_row, col1, col2, width);
        } else if (c == 0x50) {
            ItemRowCol(row, col, 3, first_row, last_row, col1, col2, width);
        } else if (c == 0x4D) {
            ItemRowCol(row, col, 4, first_row, last_row, col1, col2, width);
        } else if (c == 0x4B) {
            ItemRowCol(row, col, 5, first_row, last_row, col1, col2, width);
        } else if (c == 0x20 || (c >= 0x41 && c <= 0x7A)) {
            // The jump highlights the new top item, which is the position now.
            AlphaPosition(c, first_row, last_row, col1, col2, width);
            *row = first_row;
            *col = col1;
        }
    }

    // The page start lives in env_page_num; a caller that keeps its own copy
    // gets it back.
    if (page_start) *page_start = env_page_num;
    ClrArea(29, 4, bclr, 74);
}
