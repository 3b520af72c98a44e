// SPDX-License-Identifier: MIT
// DriveLetter: the letter of drive number drive (1 = A, up to 26 = Z); for
// a number outside that range, fallback (C unless the caller asks for
// another, 0 to learn that there is no such drive).
#include "dirassist.h"

char DriveLetter(int drive, char fallback) {
    return drive >= 1 && drive <= 26 ? drive_letters[drive - 1] : fallback;
}
