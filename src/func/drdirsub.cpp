// SPDX-License-Identifier: MIT
// DriveDirSub: splits a full directory path X:\DIR\SUB1\SUB2 into the drive
// field (X:), the first directory (DIR), the rest below it (SUB1\SUB2) and
// the separate names of that rest, one per sep_dir entry.
//
// Every field is blanked first and never written past its width: drv holds
// 2 characters, dirf dirlen, subf sublen; a longer text is cut at the width.
// The names go into the SEP_DIR_ENTRIES entries of sep_dir, 50 characters
// each. The last entry takes the whole rest of a deeper path (F\G\H), so
// that no level is lost: the sub-directory prompt offers it as one field,
// and a field with backslashes is taken as several levels at once. All six
// entries are blanked, so that no level of an earlier, deeper split is left
// behind to be offered again.
#include <cstring>

#include "dirassist.h"

namespace {

// Copies len characters of src into the field at positions 1 to len (at
// most width of them), with a zero byte after the last one copied.
void copy_cut(char* field, const char* src, int32_t len, int16_t width) {
    if (len > width) len = width;
    StrCopy(field, src, 1, static_cast<int16_t>(len), 1);
}

}  // namespace

void DriveDirSub(const char* path, char* drv, char* dirf, char* subf, int16_t dirlen,
                 int16_t sublen) {
    StrBlank(drv, 1, 2);
    StrBlank(dirf, 1, dirlen);
    StrBlank(subf, 1, sublen);
    for (int i = 0; i < SEP_DIR_ENTRIES; ++i) StrBlank(sep_dir[i], 1, PATH_LEN);

    if (path[0] == 0 || path[1] != ':') return;
    StrCopy(drv, path, 1, 2, 1);

    // The rest follows the drive letter, the colon and the backslash; a
    // path of the drive alone (X:) has no rest.
    const char* rest = path + 2;
    if (*rest == '\\') ++rest;

    const char* slash = std::strchr(rest, '\\');
    if (slash == nullptr) {
        copy_cut(dirf, rest, static_cast<int32_t>(std::strlen(rest)), dirlen);
        return;
    }
    copy_cut(dirf, rest, static_cast<int32_t>(slash - rest), dirlen);
    const char* sub = slash + 1;
    copy_cut(subf, sub, static_cast<int32_t>(std::strlen(sub)), sublen);

    // The names of the rest, taken from the path itself so that a subf cut
    // at its width still gives whole names. Empty names (a doubled or a
    // trailing backslash) and names of blanks take no entry.
    const char* name = sub;
    int entry = 0;
    while (entry < SEP_DIR_ENTRIES) {
        const char* end = entry == SEP_DIR_ENTRIES - 1 ? nullptr : std::strchr(name, '\\');
        const int32_t len =
            end ? static_cast<int32_t>(end - name) : static_cast<int32_t>(std::strlen(name));
        if (len > 0) {
            int16_t last;
            copy_cut(sep_dir[entry], name, len, PATH_LEN);
            StrTerm(sep_dir[entry], PATH_LEN, &last);
            if (last >= 0) ++entry;
            else StrBlank(sep_dir[entry], 1, PATH_LEN);  // a name of blanks only
        }
        if (end == nullptr) break;
        name = end + 1;
    }
}
