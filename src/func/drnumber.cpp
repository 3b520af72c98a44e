// SPDX-License-Identifier: MIT
// DriveNumber: the drive number of a drive letter (A = 1 up to Z = 26), or 0
// when the byte is not one of the 26 upper-case drive letters.
#include "dirassist.h"

int16_t DriveNumber(char letter) {
    for (int16_t i = 0; i < 26; ++i)
        if (drive_letters[i] == letter) return static_cast<int16_t>(i + 1);
    return 0;
}
