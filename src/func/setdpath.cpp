// SPDX-License-Identifier: MIT
// SetDosPath: walks the whole directory tree of one drive, level by level,
// and leaves the full paths of its directories in filepath, sorted so that
// every directory is followed directly by its own subtree, with the sentinel
// ("{" x 50) in the entries after the last one; show_num holds the count.
// Afterwards old_drive and its directory cur_dir are current again.
//
// The tables are fixed: 191 directories, 75 on one level, 50-character
// paths. Nothing is written past them; what has no room is counted in
// scan_dropped:
//   - a path longer than 50 characters is left out with its subtree;
//   - a directory found when the level table already holds 75 is still
//     listed while the list has room, but its subtree is not walked (it
//     counts when it has subdirectories);
//   - a directory found when the list is full ends the walk right there, so
//     a drive far above the limit costs no more than a full list does.
// Past a full list scan_dropped is therefore a lower bound. One line on the
// host's error stream says what happened; the screen is left alone and
// nothing waits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dirassist.h"

namespace {

// Directories only: the allowed attributes in CL, the required ones in CH,
// so that the files of a directory cost the walk nothing (a DOS that knows
// no required attributes hands the files over as well, and the walk passes
// them by).
constexpr uint16_t kDirsOnly = 0x1010;

// Find-first (4Eh) for directories on the pattern at search_ptr, or
// find-next (4Fh). A non-zero AX (or the carry flag) means the call failed.
bool find(uint8_t fn) {
    pc::REGS in{}, out{};
    pc::SREGS sr{};
    in.h.ah = fn;
    if (fn == 0x4E) {
        in.x.cx = kDirsOnly;
        sr.ds = reinterpret_cast<uint8_t*>(search_ptr);
        in.x.dx = 0;
    }
    pc::intdosx(&in, &out, &sr);
    return out.x.ax == 0 && !out.x.cflag;
}

// Entries 0 to 73 of a level table become 50 blanks and a zero byte.
void blank_level(char (*table)[ENTRY_LEN]) {
    for (int16_t i = 0; i < LEVEL_ENTRIES - 1; ++i) StrBlank(table[i], 1, PATH_LEN);
}

// Length of the name in the transfer area: at most 13 characters, up to its
// zero byte or a blank.
std::size_t dta_name_len(const char* name) {
    std::size_t n = 0;
    while (n < 13 && name[n] && name[n] != ' ') ++n;
    return n;
}

// The current directory of old_drive into cur_dir again (at most 50 bytes
// with the terminator); one that does not fit keeps the cur_dir the scan
// returned to.
void reread_cur_dir() {
    ReadCurDir(old_drive, cur_dir, CUR_DIR_READ);
}

// Whether the directory at `path` holds a subdirectory of its own (one that
// the walk would have read).
bool has_subdirectory(const char* path) {
    char pattern[PATTERN_BUF];
    const std::size_t n = strnlen(path, PATH_LEN);
    std::memcpy(pattern, path, n);
    std::strcpy(pattern + n, n == 3 ? "*.*" : "\\*.*");
    // DOS keeps the address of the record after the search: it must not be
    // a stack frame that is gone.
    static pc::find_t rec;
    for (unsigned rc = pc::_dos_findfirst(pattern, kDirsOnly, &rec); rc == 0;
         rc = pc::_dos_findnext(&rec))
        if ((rec.attrib & 0x10) != 0 && rec.name[0] != '.') return true;
    return false;
}

int16_t clamp16(int32_t v) { return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v); }

void report(char letter, bool full, int32_t unwalked, int32_t too_long) {
    char note[256];
    int n = std::snprintf(note, sizeof note, "directory list of %c:", letter);
    const char* sep = " ";
    if (full) {
        n += std::snprintf(note + n, sizeof note - n,
                           "%sis full at %d directories; the rest of the tree is left out", sep,
                           FILEPATH_SORTED);
        sep = "; ";
    }
    if (unwalked > 0) {
        n += std::snprintf(note + n, sizeof note - n,
                           unwalked == 1 ? "%s%ld directory beyond %d on one level is listed without its "
                                           "subdirectories"
                                         : "%s%ld directories beyond %d on one level are listed without their "
                                           "subdirectories",
                           sep, static_cast<long>(unwalked), LEVEL_ENTRIES);
        sep = "; ";
    }
    if (too_long > 0)
        std::snprintf(note + n, sizeof note - n,
                      too_long == 1 ? "%s%ld path longer than %d characters left out"
                                    : "%s%ld paths longer than %d characters left out",
                      sep, static_cast<long>(too_long), PATH_LEN);
    pc::host_note(note);
}

}  // namespace

void SetDosPath(const char* root_pattern) {
    scan_dropped = 0;
    const int16_t drive = root_pattern ? static_cast<int16_t>(DriveNumber(root_pattern[0]) - 1) : -1;
    // Not a drive letter: there is no drive to scan, and the list from the
    // last scan stays as it is.
    if (drive < 0 || root_pattern[1] != ':' || root_pattern[2] != '\\') {
        ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
        return;
    }
    char root[4] = {root_pattern[0], ':', '\\', 0};
    ChangeDrive(static_cast<int16_t>(drive + 1), root);

    for (int16_t i = 0; i < FILEPATH_SORTED; ++i) {
        std::memset(filepath[i], '{', PATH_LEN);
        filepath[i][PATH_LEN] = 0;
    }
    blank_level(dir);
    std::memcpy(filepath[0], root, sizeof root);
    std::memcpy(dir[0], root, sizeof root);
    int16_t list_count = 1;
    int16_t level_count = 1;

    // The scan's own transfer area: the address DOS holds may be a record of
    // an earlier search that no longer exists.
    {
        pc::REGS in{}, out{};
        pc::SREGS sr{};
        in.h.ah = 0x1A;
        sr.ds = scan_dta;
        in.x.dx = 0;
        pc::intdosx(&in, &out, &sr);
    }
    SetDTA(99);
    blank_level(dir_sub);

    bool full = false;
    int32_t too_long = 0, unwalked = 0;
    // The list entries of the directories listed but not walked.
    int16_t unwalked_at[FILEPATH_SORTED];
    for (;;) {
        int16_t next_count = 0;
        const int16_t start_count = list_count;
        for (int16_t i = 0; i < level_count && !full; ++i) {
            // Gone or not to be entered: skipped with its subtree.
            if (pc::chdir(dir[i]) != 0) continue;
            const std::size_t dlen = strnlen(dir[i], PATH_LEN);
            if (dlen == 3) SetDTA(99);
            else SetDTA(i);
            for (bool ok = find(0x4E); ok; ok = find(0x4F)) {
                const char* name = reinterpret_cast<const char*>(ptr + 0x1E);
                if (ptr[0x15] != 0x10 || name[0] == '.') continue;
                if (dlen + (dlen == 3 ? 0 : 1) + dta_name_len(name) > PATH_LEN) {
                    ++too_long;
                    continue;
                }
                if (list_count >= FILEPATH_SORTED) {
                    full = true;
                    break;
                }
                if (next_count < LEVEL_ENTRIES) {
                    GetDTA(list_count, i, next_count);
                    ++next_count;
                } else {
                    GetDTA(list_count, i, -1);  // listed, not walked
                    unwalked_at[unwalked++] = list_count;
                }
                ++list_count;
            }
        }
        if (full || list_count == start_count) break;
        blank_level(dir);
        for (int16_t j = 0; j < next_count; ++j) std::memcpy(dir[j], dir_sub[j], ENTRY_LEN);
        level_count = next_count;
        blank_level(dir_sub);
    }
    show_num = list_count;

    // Only those of them with subdirectories of their own lack anything in
    // the list: the note names no others.
    int32_t unread = 0;
    for (int32_t u = 0; u < unwalked; ++u)
        if (has_subdirectory(filepath[unwalked_at[u]])) ++unread;
    unwalked = unread;

    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    reread_cur_dir();

    for (int16_t i = 0; i < show_num; ++i) AddSlash(filepath[i], ENTRY_LEN);
    std::qsort(filepath, FILEPATH_SORTED, ENTRY_LEN, SortRet);
    for (int16_t i = 0; i < show_num; ++i) {
        UnSlash(filepath[i], ENTRY_LEN);
        filepath[i][PATH_LEN] = 0;
    }

    const int32_t dropped = (full ? 1 : 0) + unwalked + too_long;
    scan_dropped = clamp16(dropped);
    if (dropped > 0) report(root_pattern[0], full, unwalked, too_long);
}
