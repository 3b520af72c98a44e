// SPDX-License-Identifier: MIT
// InpFile: the file-name prompt. Shows the message, edits the first 30
// characters of the field (a name or a wildcard pattern, taken as typed) and
// hands it back in upper case; ESC leaves it blank and erased. ilen and ch
// are the editor's. The message row is left for the caller to clear.
#include "dirassist.h"

namespace {

// Characters of the field the user edits.
constexpr int16_t kEdit = 30;

}  // namespace

void InpFile(char* field, int16_t msg_row, int16_t clear_col, int16_t clear_len,
             int16_t msg_col, int16_t field_row, int16_t field_col, const char* msg) {
    ClrArea(msg_row, clear_col, bclr, clear_len);
    InpMes(msg_row, msg_col, msg);

    int16_t last;
    StrTerm(field, PATH_LEN, &last);
    int16_t shown = static_cast<int16_t>(last + 1);
    if (shown == 0 || shown > kEdit + 1) shown = kEdit;

    pc::_settextposition(field_row, field_col);
    WrtStrVarLen(field, tclr, page, shown);
    pc::_settextposition(field_row, field_col);
    StrAll(new_, field, 2, kEdit, field_row, field_col, 1, kEdit, 1, env_switch, tclr, htclr, 12);
    field[kEdit] = ' ';
    field[PATH_LEN] = 0;

    pc::_settextposition(field_row, field_col);
    if (ilen == 0) {
        StrBlank(field, 1, PATH_LEN);
        WrtStrVarLen(field, bclr, page, kEdit - 1);
        return;
    }
    ToUpCase(field);
    WrtStrVarLen(field, tclr, page, kEdit - 1);
}
