// SPDX-License-Identifier: MIT
// ReadCurDir: the current directory of a drive (0 the current one, 1 = A),
// drive letter, colon and backslash first, into field when it fits in cap
// bytes with its terminator; true then. One that does not fit (or a drive
// DOS cannot tell) leaves the field as it was, and the result is false.
#include <cstring>

#include "dirassist.h"

bool ReadCurDir(int drive, char* field, int16_t cap) {
    char got[PATH_BUF];
    const int fit = cap < PATH_BUF ? cap : PATH_BUF;
    if (pc::_getdcwd(drive, got, fit) == nullptr) return false;
    std::memcpy(field, got, std::strlen(got) + 1);
    return true;
}
