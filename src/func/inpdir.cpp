// SPDX-License-Identifier: MIT
// InpDir: the directory and sub-directory prompt. Edits the first 30
// characters of the field, appends the name in upper case to work_str and
// changes into it. A directory that does not exist is offered for creation
// ("Y=Yes" / "N=No", by key or by a click on the answer); one made here sets
// dir_change so that the shell rescans the drive. ESC cuts work_str back to
// the drive. *result receives 0 at each start and the DOS result of every
// change and make of a directory; ilen is the editor's at the last edit.
//
// work_str and the path fields are never written past their capacity: a
// name that would make work_str longer than the 50 characters a path field
// holds (or longer than work_str itself) is refused like a directory that
// cannot be entered, but without a question: the field is emptied and
// erased, *result is -1 and the name is edited again, so nothing is ever cut
// into a different name.
#include <cstring>

#include "dirassist.h"

namespace {

constexpr int16_t kEdit = 30;  // characters of the field the user edits
constexpr int16_t kAnswerRow = 1;  // the question stands one row below msg_row
constexpr int16_t kYesFirst = 52, kYesLast = 56, kNoFirst = 59, kNoLast = 62;
const char kQuestion[] = "Directory Not Found - Create ?   Y=Yes  N=No";
constexpr int16_t kQuestionCol = 19;
const char kUnable[] = "Unable To Create Directory - Press A Key";

// The row below the message holds the question, which reaches further right
// than the message area: that row is cleared to the question's end at least,
// frame included, so that no piece of an answer ("No") stays.
void clear_rows(int16_t msg_row, int16_t clear_col, int16_t clear_len) {
    const int16_t question_end = static_cast<int16_t>(kQuestionCol + sizeof kQuestion - 1);
    const int16_t below = static_cast<int16_t>(question_end - clear_col + 2);
    ClrArea(static_cast<int16_t>(msg_row + 1), clear_col, bclr,
            below > clear_len ? below : clear_len);
    ClrArea(msg_row, clear_col, bclr, clear_len);
}

// Blanks the field and erases its 30 cells on the screen, so that what is
// shown is what the next edit starts from.
void blank_field(char* field, int16_t field_row, int16_t field_col) {
    StrBlank(field, 1, PATH_LEN);
    pc::_settextposition(field_row, field_col);
    WrtStrVarLen(field, bclr, page, kEdit - 1);
}

void cut_work(int32_t len) {
    if (len >= 0 && len < WORK_BUF) work_str[len] = 0;
}

// The answer to the question: 'Y', 'N' or another key code. A click counts
// only on the question's row; elsewhere it is ignored and the wait goes on.
int16_t answer(int16_t msg_row) {
    const int16_t row = static_cast<int16_t>(msg_row + kAnswerRow);
    for (;;) {
        MouseInit();
        MouseCursorOn();
        MouseSetPos(row, kYesFirst);
        MouseGetStatus();
        MouseCursorOff();
        if (m2 != 0) MouseRelease();  // one click, one answer
        if (m2 == 0) {
            ch = ReadKey();
            if (ch == 'y' || ch == 'Y') return 'Y';
            if (ch == 'n' || ch == 'N') return 'N';
            return ch;
        }
        // Both buttons are a cancel everywhere; the question takes a cancel
        // as it takes any other key: it is asked again.
        if (m2 == 3) return 0;
        int16_t click_row = 0, click_col = 0;
        CellAt(m4, m3, &click_row, &click_col);
        if (click_row != row) continue;
        if (click_col >= kYesFirst && click_col <= kYesLast) return 'Y';
        if (click_col >= kNoFirst && click_col <= kNoLast) return 'N';
        return 0;  // elsewhere on the row: as another key
    }
}

}  // namespace

void InpDir(char* field, int16_t msg_row, int16_t clear_col, int16_t clear_len,
            int16_t msg_col, int16_t field_row, int16_t field_col, const char* msg,
            int16_t* result) {
    int16_t questions = 0;  // questions shown in this call
    int16_t edit_ilen = 0;  // ilen of the last edit
    enum class Step { Start, Edit, Change, Ask, Unable, Finish };
    Step step = Step::Start;
    int32_t noted = 0;  // length of work_str at the start
    int16_t shown = kEdit;  // last offset written when the field is shown

    while (step != Step::Finish) {
        switch (step) {
        case Step::Start: {
            noted = static_cast<int32_t>(std::strlen(work_str));
            int16_t last;
            StrTerm(field, PATH_LEN, &last);
            shown = static_cast<int16_t>(last + 1);
            if (shown == 0 || shown > kEdit + 1) shown = kEdit;
            *result = 0;
            clear_rows(msg_row, clear_col, clear_len);
            InpMes(msg_row, msg_col, msg);
            step = Step::Edit;
            break;
        }
        case Step::Edit: {
            pc::_settextposition(field_row, field_col);
            WrtStrVarLen(field, tclr, page, shown);
            pc::_settextposition(field_row, field_col);
            StrAll(new_, field, 2, kEdit, field_row, field_col, 1, kEdit, 1, 0, tclr, htclr, 12);
            field[kEdit] = ' ';
            field[PATH_LEN] = 0;
            edit_ilen = ilen;
            // ESC leaves ilen and l both 0. Enter on a field that arrived
            // empty (its blanks were cut above) also gives ilen 0, but with l
            // 1: that is a blank field accepted, not a cancel, and the field
            // is made blank again so that it reads as blank afterwards.
            if (ilen == 0 && l == 0) {
                blank_field(field, field_row, field_col);
                cut_work(2);
                step = Step::Finish;
                break;
            }
            if (l == 1) StrBlank(field, 1, PATH_LEN);
            if (l == 1 && std::strlen(work_str) > 2) {
                step = Step::Finish;  // no more levels: nothing changes
                break;
            }
            ToUpCase(field);
            pc::_settextposition(field_row, field_col);
            WrtStrVarLen(field, tclr, page, kEdit - 1);
            const int32_t before = static_cast<int32_t>(std::strlen(work_str));
            if (PathBuild(work_str, field, WORK_LEN) != 0 ||
                std::strlen(work_str) > static_cast<std::size_t>(PATH_LEN)) {
                cut_work(before);
                *result = -1;
                blank_field(field, field_row, field_col);
                break;  // edit again
            }
            step = Step::Change;
            break;
        }
        case Step::Change:
            *result = static_cast<int16_t>(pc::chdir(work_str));
            if (*result == 0) {
                if (!ReadCurDir(drive_no, path_hold)) path_hold[0] = 0;
                CurDirPrint(path_hold, 15, 22);
                step = Step::Finish;
            } else {
                step = Step::Ask;
            }
            break;
        case Step::Ask: {
            ++questions;
            clear_rows(msg_row, clear_col, clear_len);
            InpMes(msg_row, msg_col, work_str);
            InpMes(static_cast<int16_t>(msg_row + kAnswerRow), kQuestionCol, kQuestion);
            const int16_t a = answer(msg_row);
            if (a == 'Y') {
                *result = static_cast<int16_t>(pc::mkdir(work_str));
                if (*result == 0) {
                    dir_change = 1;
                    step = Step::Change;
                } else {
                    step = Step::Unable;
                }
            } else if (a == 'N') {
                if (questions == 2) {
                    step = Step::Finish;  // the name stays on work_str
                } else {
                    blank_field(field, field_row, field_col);
                    cut_work(noted);
                    step = Step::Start;
                }
            }
            // any other answer: the question again
            break;
        }
        case Step::Unable:
            clear_rows(msg_row, clear_col, clear_len);
            InpMes(msg_row, msg_col, work_str);
            InpMes(static_cast<int16_t>(msg_row + kAnswerRow), msg_col, kUnable);
            MouseCursorOn();
            MouseGetStatus();
            MouseCursorOff();
            if (m2 != 0) MouseRelease();  // one click, one answer
            if (m2 == 0) ch = ReadKey();
            blank_field(field, field_row, field_col);
            cut_work(noted);
            step = Step::Edit;  // the messages stay during this edit
            break;
        case Step::Finish:
            break;
        }
    }
    ilen = edit_ilen;
    clear_rows(msg_row, clear_col, clear_len);
}
