// SPDX-License-Identifier: MIT
// ShowDir: the listing in the lower box. Unless dos_func_code is '9' (a
// list shown as it is), every file row first becomes a listing line: name
// in columns 1-12, size in 14-21, date and time of the last write in 24-47.
// Then the count goes next to "Files Found:", the space figure after
// "Size", and the first page is shown. dir_switch 3 on entry asks for that
// page only; otherwise the user pages with PgUp / PgDn (or Q / I, or clicks
// above and below the list) and jumps by letter until ESC or both buttons.
// dir_switch is 1 once the rows are prepared and 0 when the paging ends.
#include <cstdio>
#include <cstring>

#include "dirassist.h"

namespace {

const char kNoFiles[] = "There Were No Files Found ! - ESC To Continue";
const char kPaging[] = "PgUp , PgDn , or ESC To End";

// The row's 8-character size field into columns 14 to 21 (a stray zero byte
// in it shows as a blank rather than ending the line there).
void size_columns(char* line, int r) {
    for (int i = 0; i < 8; ++i) line[13 + i] = showsize[r][i] == 0 ? ' ' : showsize[r][i];
}

// Row r of the file list as its listing line. Row 299 is the overflow row:
// 13 blanks and the size total of the files that got no row.
void listing_line(int r) {
    char line[ENTRY_LEN];
    std::memset(line, ' ', PATH_LEN);
    line[PATH_LEN] = 0;

    if (r < SHOW_ENTRIES - 1) {
        // The path without the blanks that pad it to the field.
        char path[ENTRY_LEN];
        std::memcpy(path, showarr[r], PATH_LEN);
        path[PATH_LEN] = 0;
        int16_t last = 0;
        StrTerm(path, PATH_LEN, &last);

        char directory[ENTRY_LEN];
        char name[ENTRY_LEN];
        PathFile(path, directory, name);
        // A DOS name with its extension fills at most the 12 name columns;
        // anything longer is cut there rather than run into the size.
        const std::size_t n = strnlen(name, 12);
        std::memcpy(line, name, n);
        size_columns(line, r);

        struct pc::stat st;
        if (pc::stat(path, &st) == 0) {
            // 24 characters; the line break that ends the text stays behind.
            // A time the library cannot put into that form gives no text,
            // and then no date is shown either.
            const pc::ctime_text when = pc::ctime(&st.st_mtime);
            if (strnlen(when.c_str(), 24) == 24) std::memcpy(line + 23, when.c_str(), 24);
        }
    } else {
        size_columns(line, r);
    }

    int16_t last = 0;
    StrTerm(line, PATH_LEN, &last);
    std::memcpy(showarr[r], line, ENTRY_LEN);
}

bool blank_text(const char* text) {
    const std::size_t len = strnlen(text, ENTRY_LEN);
    for (std::size_t i = 0; i < len; ++i)
        if (text[i] != ' ') return false;
    return true;
}

void write_at(int16_t row, int16_t col, const char* text, int16_t colour) {
    pc::_settextposition(row, col);
    writString(text, colour, page);
}

// The count and the space figure are right-justified by BumpChar, which
// shows a figure too long for its cells as a row of '*' (more than 999
// entries, a thousand million bytes or more).
void show_count() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", show_num + 1);
    BumpChar(text, 3, blkchr);
    write_at(15, 76, text, hwin);
}

void show_space() {
    ClrArea(29, 66, bclr, 10);
    write_at(29, 61, "Size", htclr);
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(from_copy_bytes));
    BumpChar(text, 9, blkchr);
    pc::_settextposition(29, 66);
    WrtStrVarLen(text, tclr, page, 9);  // the zero byte after the 9 stops it
}

void show_first_page() {
    EnvPage(17, 27, 4, 0, 50);
    ClrArea(13, 13, bclr, 54);
}

}  // namespace

void ShowDir() {
    const bool display_only = dir_switch == 3;

    write_at(15, 76, "   ", bclr);
    ClrArea(13, 13, bclr, 54);

    if (dos_func_code[0] != '9') {
        const int16_t last = show_num < SHOW_ENTRIES ? show_num : static_cast<int16_t>(SHOW_ENTRIES - 1);
        for (int16_t r = 0; r <= last; ++r) listing_line(r);
    }

    env_page_num = 300;
    env_down = 0;
    dir_switch = 1;

    if (blank_text(showarr[0])) {
        SetArea(18, 245, 621, 443, bclr);
        pc::_settextposition(22, 18);
        WrtStrVarLen(kNoFiles, hwin, page, static_cast<int16_t>(sizeof kNoFiles - 2));
        if (display_only) return;
    } else {
        show_count();
        show_space();
        show_first_page();
        if (display_only) return;
        InpMes(13, 0, kPaging);
    }

    for (;;) {
        MouseSetPos(28, 4);
        MouseCursorOn();
        MouseGetStatus();
        MouseCursorOff();
        if (m2 != 0) MouseRelease();  // one click, one answer

        if (m2 == 0) {
            const int16_t c = ReadKey();
            if (c == 0x1B) break;
            if (c == KEY_PGDN) {
                env_down = 0;
                EnvPage(17, 27, 4, 0, 50);
            } else if (c == KEY_PGUP) {
                env_down = -1;
                EnvPage(17, 27, 4, 0, 50);
            } else if (c == 0x20 || (c >= 0x41 && c <= 0x7A)) {
                AlphaPosition(static_cast<int16_t>(c), 17, 27, 4, 99, 50);
            }
            continue;
        }
        if (m2 == 3) break;
        int16_t click_row = 0;
        CellAt(m4, m3, &click_row, nullptr);
        if (click_row < 17) {
            env_down = -1;
            EnvPage(17, 27, 4, 0, 50);
        } else if (click_row > 27) {
            env_down = 0;
            EnvPage(17, 27, 4, 0, 50);
        }
    }

    ClrArea(13, 13, bclr, 54);
    SetArea(18, 245, 621, 443, bclr);
    dir_switch = 0;
}
