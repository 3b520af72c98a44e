// SPDX-License-Identifier: MIT
// ChangeDrive: makes a drive current (DOS select disk) and changes the current
// directory to a path. The path normally carries its own drive letter, so the
// change applies to that drive. Returns the change-directory result, 0 on
// success and -1 on failure; a failed change leaves the drive selected.
#include "dirassist.h"

int16_t ChangeDrive(int16_t drive_num, const char* path) {
    // A drive that does not exist leaves the current drive as it was.
    pc::_chdrive(drive_num);
    return static_cast<int16_t>(pc::chdir(path));
}
