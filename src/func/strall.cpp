// SPDX-License-Identifier: MIT
// StrAll: the field editor. Edits a fixed-width field of n positions in place
// on one screen row and ends with accept or cancel, leaving ilen, l and ch.
//
// The work buffer mirrors the field throughout; End, Ins and Del search it.
// Position n + 1 of both is the overflow byte: Ins pushes the last character
// into it, Del pulls it back, accepting drops it. Typing on the first position
// replaces the whole value unless Ins or Del came just before. While the
// cursor is on the first position the mouse is consulted too: one button on
// the field accepts, both buttons cancel.
//
// Every write stays within offsets 0 to n of the field and of the work
// buffer: the edit offset is kept between 0 and n - 1 at each wait, and only
// Ins (into n + 1) and the terminators reach beyond position n.
#include <cstring>

#include "dirassist.h"

namespace {

// Position (1-based) of the last byte among positions 1 to n that is neither
// a blank nor a zero byte; 0 when there is none.
int16_t last_significant(const char* buf, int16_t n) {
    for (int16_t p = n; p >= 1; --p)
        if (buf[p - 1] != ' ' && buf[p - 1] != 0) return p;
    return 0;
}

void redraw(const char* field, int16_t n, int16_t row, int16_t col, int16_t clr) {
    pc::_settextposition(row, col);
    WrtStrVarLen(field, clr, page, static_cast<int16_t>(n - 1));
}

enum class End { none, accept, cancel };

}  // namespace

void StrAll(char* work, char* field, int16_t mode, int16_t n, int16_t row, int16_t col,
            int16_t first, int16_t last, int16_t at, int16_t search, int16_t field_clr,
            int16_t cursor_clr, int16_t unused) {
    // Mode 2 (copy the field and edit it) is the only mode there is; search
    // and the last argument have no effect.
    (void)mode;
    (void)search;
    (void)unused;

    // Refused, as a cancel that leaves the field alone: a width the path
    // fields and the work buffer new_ cannot hold with their overflow byte,
    // or a copy range that would reach outside positions 1 to n.
    if (n < 1 || n > PATH_LEN || first < 1 || first > last || last > n || at < 1 ||
        at + (last - first) > n) {
        ilen = 0;
        l = 0;
        ch = 27;
        return;
    }

    StrBlank(work, first, last);
    StrCopy(work, field, first, last, at);

    int16_t off = 0;         // edit offset: where the next character goes
    int16_t ccol = col;      // cursor column, col + off at every wait
    bool ins_mark = false;   // Ins came last: typing on position 1 overtypes
    bool del_mark = false;   // Del came last: likewise
    End end = End::none;

    while (end == End::none) {
        // ---- wait point
        pc::_setcolor(field_clr);
        redraw(field, n, row, col, field_clr);
        pc::_settextcolor(cursor_clr);
        pc::_settextposition(row, ccol);
        pc::_displaycursor(1);
        ch = 32;

        if (off == 0) {
            MouseCursorOn();
            MouseSetPos(row, ccol);
            MouseGetStatus();
            MouseCursorOff();
            if (m2 != 0) {
                pc::_displaycursor(0);
                int16_t mrow = 0, mcol = 0;
                CellAt(m4, m3, &mrow, &mcol);
                if (m2 == 3) {
                    end = End::cancel;
                } else if ((m2 == 1 || m2 == 2) && mrow == row && mcol >= col &&
                           mcol <= col + n - 1) {
                    end = End::accept;
                }
                // A press that ends the edit is one answer: the prompt that
                // follows must not take it again. A press elsewhere is not
                // waited for; held on, it accepts at the next reading, with
                // the pointer back on the cursor cell.
                if (end != End::none) MouseRelease();
                continue;  // any other press: back to the wait point
            }
        }

        bool extended = false;
        const int16_t key = ReadKey(&extended);
        pc::_displaycursor(0);
        ch = key;

        bool type = false;
        if (!extended) {
            switch (key) {
            case 27: end = End::cancel; break;
            case 13:
            case 9: end = End::accept; break;
            case 8:  // Backspace: back over the previous character and blank it
                redraw(field, n, row, col, field_clr);
                if (off > 0) {
                    --off;
                    --ccol;
                    work[off] = ' ';
                    field[off] = ' ';
                }
                break;
            default: type = true; break;
            }
        } else {
            switch (key) {
            case 0x48:  // Up
            case KEY_PGUP:
            case 0x50:  // Down
            case KEY_PGDN:
                end = End::accept;
                break;
            case 0x47:  // Home
                off = 0;
                ccol = col;
                break;
            case 0x4F: {  // End: after the last significant character
                const int16_t p = last_significant(work, n);
                if (p > 0) {
                    redraw(field, n, row, col, field_clr);
                    off = p < n ? p : static_cast<int16_t>(n - 1);
                    ccol = static_cast<int16_t>(col + off);
                }
                break;
            }
            case 0x4B:  // Left
                if (off > 0) {
                    --off;
                    --ccol;
                }
                redraw(field, n, row, col, field_clr);
                break;
            case 0x4D:  // Right, not beyond position n
                if (off + 1 < n) {
                    ++off;
                    ++ccol;
                }
                redraw(field, n, row, col, field_clr);
                break;
            case 0x52: {  // Ins: open a blank at the cursor
                const int16_t p = last_significant(work, n);
                if (p > 0) {
                    // Offsets off .. p - 1 move one to the right; a character in
                    // position n lands in the overflow byte (offset n).
                    for (int16_t i = static_cast<int16_t>(p - 1); i >= off; --i) {
                        work[i + 1] = work[i];
                        field[i + 1] = field[i];
                    }
                    work[off] = ' ';
                    field[off] = ' ';
                    ins_mark = true;
                }
                redraw(field, n, row, col, field_clr);
                break;
            }
            case 0x53: {  // Del: close up over the character at the cursor
                const int16_t p = last_significant(work, static_cast<int16_t>(n + 1));
                if (p > off) {
                    for (int16_t i = off; i < p - 1; ++i) {
                        work[i] = work[i + 1];
                        field[i] = field[i + 1];
                    }
                    work[p - 1] = ' ';
                    field[p - 1] = ' ';
                }
                UnTerm(work, n);
                UnTerm(field, n);
                work[n] = 0;
                field[n] = 0;
                del_mark = true;
                redraw(field, n, row, col, field_clr);
                break;
            }
            case 0x20:  // Alt+D: blank from the cursor to the end
                StrBlank(work, static_cast<int16_t>(off + 1), n);
                StrBlank(field, static_cast<int16_t>(off + 1), n);
                // n - 1 cells from one cell left of the field: the cell just
                // before the field goes too.
                ClrArea(row, static_cast<int16_t>(col - 1), bclr, n);
                redraw(field, n, row, col, field_clr);
                if (off + 1 < n) {
                    ++off;
                    ++ccol;
                }
                break;
            default: type = true; break;  // an unlisted extended key types its scan code
            }
        }

        if (type) {
            if (off == 0 && !ins_mark && !del_mark) {
                StrBlank(work, first, last);  // the old value goes
                StrBlank(field, first, last);
            } else {
                ins_mark = false;
                del_mark = false;
            }
            work[off] = static_cast<char>(key);
            field[off] = static_cast<char>(key);
            ++off;
            redraw(field, n, row, col, field_clr);
            ++ccol;
            if (off == n) end = End::accept;
        }
    }

    if (end == End::cancel) {
        StrBlank(field, first, last);
        ilen = 0;
        l = 0;
        return;
    }

    // Accept: the overflow byte goes, the value is measured and left padded
    // with a zero byte right after its length.
    field[n] = 0;
    const int16_t p = last_significant(field, n);
    pc::_settextposition(row, col);
    WrtStrVarLen(field, field_clr, page, static_cast<int16_t>(p - 2));
    ilen = static_cast<int16_t>(std::strlen(field));
    StrBlankCheck(field, ilen, &l);
    UnTerm(field, n);
    field[ilen] = 0;
}
