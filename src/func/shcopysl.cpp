// SPDX-License-Identifier: MIT
// ShowCopySelect: the marking of files in the file list on show. Enter (or
// a left click) marks the current line with " ***", F2 (or a right click)
// takes the mark off, arrows, PgUp / PgDn, clicks above and below the list
// and letters move; ESC or both buttons end. Row 29 keeps the number and
// space of all files and of the marked ones. At the end the list is
// narrowed to the marked files (CopyDeMark), or stays whole when none is
// marked.
//
// Keys are compared in one code space, extended keys by their scan code,
// so H I K M P Q act as Up PgUp Left Right Down PgDn and '<' as F2.
#include <cstring>

#include "dirassist.h"

namespace {

const char kHint[] = "ESC All-Enter To Select-F2 Unmark-Up/Down-PgUp/PgDn";
const char kHeader[] = "Files          Size               To Copy Files          Size";

// The row at index idx, or an empty text for one off the table.
char* row_at(int idx) {
    static char none[1];
    none[0] = 0;
    return idx >= 0 && idx < SHOW_ENTRIES ? showarr[idx] : none;
}

// A figure of the totals line: right-justified to 8 characters on row 29
// at column col, 0 as blanks.
void write_figure(int16_t col, uint32_t value) {
    char text[16];
    pc::ultoa(value, text, 10);
    BumpChar(text, 8, blkchr);
    pc::_settextposition(29, col);
    WrtStrVarLen(text, tclr, page, 7);
}

uint32_t as_figure(int64_t v) {
    return v < 0 ? 0u : v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

}  // namespace

void ShowCopySelect(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2,
                    int16_t width, int16_t* page_start, int16_t* row, int16_t* col) {
    ClrArea(13, 13, bclr, 56);
    ClrArea(29, 4, bclr, 74);
    InpMes(13, 0, kHint);

    pc::_settextposition(29, 4);
    WrtStrVarLen(kHeader, htclr, page, static_cast<int16_t>(sizeof kHeader - 2));
    const uint32_t all_files = as_figure(static_cast<int64_t>(show_num) + 1);
    const uint32_t all_space = static_cast<uint32_t>(dir_bytes);
    write_figure(10, all_files);
    write_figure(24, all_space);

    // The marked space is summed in 64 bits, so that taking marks off again
    // gives back exactly what marking added; dir_bytes holds it cut to its
    // 32-bit range.
    int16_t count = 0;
    int64_t space = 0;
    dir_bytes = 0;
    std::memset(long_mark, 0, sizeof long_mark);

    auto current = [&]() {
        int idx = *row - first_row + env_page_num;
        if (col2 > 0 && *col == col2) idx += env_page / 2;
        return idx;
    };
    // The page shows the rows' texts; the marks kept beside long paths are
    // written after them again. The file list has no blank rows between its
    // files, so the page's lines are consecutive rows.
    auto show_long_marks = [&]() {
        for (int16_t line = 0; first_row + line <= last_row; ++line) {
            const int idx = env_page_num + line;
            if (idx > show_num || idx >= SHOW_ENTRIES) break;
            if (!long_mark[idx]) continue;
            pc::_settextposition(static_cast<int16_t>(first_row + line),
                                 static_cast<int16_t>(col1 + RowLength(showarr[idx])));
            WrtStrVarLen(ROW_MARK, htclr, page, ROW_MARK_LEN - 1);
        }
    };
    auto highlight_top = [&]() {
        ShowItem(first_row, col1, row_at(env_page_num), hwin);
        *row = first_row;
        *col = col1;
    };
    auto turn_page = [&](int16_t down) {
        env_down = down;
        EnvPage(first_row, last_row, col1, col2, width);
        show_long_marks();
        highlight_top();
    };
    // A move of the highlight; the line it leaves loses the blanks behind
    // its text (those a mark taken off has left).
    // The highlight frame reaches into the cell after the text, where a mark
    // beside a long path is written: after the marks it is drawn again.
    auto show_long_marks_under_highlight = [&]() {
        show_long_marks();
        ShowItem(*row, *col, row_at(current()), hwin);
    };
    auto move = [&](int16_t how) {
        char* left = row_at(current());
        const int16_t page_before = env_page_num;
        ItemRowCol(row, col, how, first_row, last_row, col1, col2, width);
        // A page drawn again (another one, or the same after Down from the
        // last line wraps to it) lands on its top line and shows the rows'
        // texts only.
        if (env_page_num != page_before || *row == first_row) show_long_marks_under_highlight();
        const int16_t n = static_cast<int16_t>(strnlen(left, PATH_LEN));
        if (RowLength(left) > 0) {
            int16_t last = 0;
            StrTerm(left, n, &last);
        }
    };
    // trail: what stands on the screen right after the text: the mark of a
    // long path, or blanks where it stood.
    auto rewrite_and_total = [&](const char* text, const char* trail = nullptr) {
        pc::_settextposition(*row, *col);
        WrtStrVarLen(text, htclr, page, static_cast<int16_t>(strnlen(text, PATH_LEN) - 1));
        if (trail) WrtStrVarLen(trail, htclr, page, ROW_MARK_LEN - 1);
        dir_bytes = static_cast<int32_t>(space > INT32_MAX ? INT32_MAX : space);
        write_figure(52, static_cast<uint32_t>(count));
        write_figure(66, as_figure(space));
        move(3);
    };
    auto mark = [&]() {
        const int idx = current();
        char* text = row_at(idx);
        const int16_t n = RowLength(text);
        if (n == 0) return;
        const char* trail = nullptr;
        if (!RowMarked(idx)) {
            int32_t size = 0;
            FileActSize(showsize[idx], &size);
            space += size;
            ++count;
            if (n > PATH_LEN - ROW_MARK_LEN) {
                // No room for the mark behind the path inside the 50 of the
                // row; cutting the path would leave it naming another file,
                // or none. The mark is kept beside the list and shown after
                // the text.
                long_mark[idx] = 1;
                trail = ROW_MARK;
            } else {
                std::memcpy(text + n, ROW_MARK, ROW_MARK_LEN);
                text[n + ROW_MARK_LEN] = 0;
            }
        } else if (long_mark[idx]) {
            trail = ROW_MARK;
        }
        rewrite_and_total(text, trail);
    };
    auto unmark = [&]() {
        const int idx = current();
        char* text = row_at(idx);
        if (!RowMarked(idx)) return;
        const int16_t n = RowLength(text);
        const char* trail = nullptr;
        if (long_mark[idx]) {
            long_mark[idx] = 0;
            trail = "    ";  // wipes the mark shown after the text
        } else {
            // Blanks where the mark was: written again, they wipe it off the
            // screen; the move afterwards cuts them from the row.
            std::memset(text + n - ROW_MARK_LEN, ' ', ROW_MARK_LEN);
        }
        int32_t size = 0;
        FileActSize(showsize[idx], &size);
        space -= size;
        if (space < 0) space = 0;
        if (count > 0) --count;
        rewrite_and_total(text, trail);
    };

    highlight_top();

    for (;;) {
        pc::_settextposition(29, 78);
        MouseSetPos(*row, *col);
        MouseCursorOn();
        MouseGetStatus();
        MouseCursorOff();
        if (m2 != 0) MouseRelease();  // one click, one answer

        if (m2 != 0) {
            if (m2 == 3) break;
            int16_t click_row = 0, click_col = 0;
            CellAt(m4, m3, &click_row, &click_col);
            if (click_row < first_row) {
                turn_page(-1);
                continue;
            }
            if (click_row > last_row) {
                turn_page(0);
                continue;
            }
            char* clicked = row_at(env_page_num + click_row - first_row);
            const int16_t len = static_cast<int16_t>(strnlen(clicked, PATH_LEN));
            if (RowLength(clicked) == 0 || click_col > col1 + len - 1) continue;
            ShowItem(*row, *col, row_at(current()), bclr);
            *row = click_row;
            *col = col1;
            ShowItem(click_row, col1, clicked, hwin);
            *row = click_row;
            *col = col1;
            if (m2 == 1)
                mark();
            else if (m2 == 2)
                unmark();
            continue;
        }

        const int16_t c = ReadKey();
        ch = c;
        if (c == 0x1B) break;
        switch (c) {
        case KEY_PGDN: turn_page(0); break;
        case KEY_PGUP: turn_page(-1); break;
        case 0x48: move(2); break;
        case 0x50: move(3); break;
        case 0x4D: move(4); break;
        case 0x4B: move(5); break;
        case 0x0D: mark(); break;
        case 0x3C: unmark(); break;
        default:
            if (c == 0x20 || (c >= 0x41 && c <= 0x7A)) {
                // The jump highlights the new top line, the current one now.
                AlphaPosition(c, first_row, last_row, col1, col2, width);
                *row = first_row;
                *col = col1;
                show_long_marks_under_highlight();
            }
            break;
        }
    }

    ClrArea(13, 13, bclr, 56);
    if (count == 0) {
        write_figure(52, all_files);
        write_figure(66, all_space);
    } else {
        CopyDeMark();
    }
    if (page_start) *page_start = env_page_num;
}
