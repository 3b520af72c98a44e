// SPDX-License-Identifier: MIT
// SortRet: the comparison of the directory list sort: plain byte-wise order of
// two zero-terminated entries (at most one entry long), negative, zero or
// positive.
#include <cstring>

#include "dirassist.h"

int SortRet(const void* a, const void* b) {
    return std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), ENTRY_LEN);
}
