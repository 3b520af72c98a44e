// SPDX-License-Identifier: MIT
// SetDosEnv: takes stock of the DOS drive state: the current drive and its
// current directory, the cluster size of that drive, the directory of the
// command interpreter (derived once from COMSPEC), and resets the paging
// state of the item lists.
#include <cstring>

#include "dirassist.h"

namespace {

// The current directory of old_drive into cur_dir, at most 50 bytes with the
// terminator. A directory that does not fit keeps the cur_dir recorded before
// when that one is on the same drive; with nothing usable recorded (the first
// call, or another drive's) cur_dir becomes the drive's root, so that the
// shell always has a drive letter and a place to return to.
void read_cur_dir() {
    if (ReadCurDir(old_drive, cur_dir, CUR_DIR_READ)) return;
    const char letter = DriveLetter(old_drive, 0);
    if (letter && cur_dir[0] == letter && cur_dir[1] == ':' && cur_dir[2] == '\\') return;
    cur_dir[0] = letter ? letter : 'C';
    cur_dir[1] = ':';
    cur_dir[2] = '\\';
    cur_dir[3] = 0;
}

// dos_dir from COMSPEC: everything before the second backslash found within
// positions 0 to 50 of the value, trailing blanks cut. Fewer than two
// backslashes there (or no COMSPEC) leave dos_dir empty.
void derive_dos_dir() {
    const char* v = pc::getenv("COMSPEC");
    if (!v) return;
    int16_t slashes = 0;
    for (int16_t p = 0; p <= PATH_LEN && v[p]; ++p) {
        if (v[p] == '\\' && ++slashes == 2) {
            StrCopy(dos_dir, v, 1, p, 1);
            int16_t last;
            StrTerm(dos_dir, p, &last);
            return;
        }
    }
}

}  // namespace

void SetDosEnv() {
    old_drive = static_cast<uint16_t>(pc::_getdrive());
    read_cur_dir();
    DriveSet(static_cast<int16_t>(old_drive));
    dir_bytes = 0;
    if (dos_dir[0] == 0) derive_dos_dir();
    // ChangeDrive selects old_drive first, then returns to cur_dir.
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    read_cur_dir();
    env_page = 22;
    env_down = 0;
    env_page_num = 300;
}
