// SPDX-License-Identifier: MIT
// FileShow: gives a row of the file list its size text and shows the running
// count. Rows below 299 get file_size in decimal, right-justified to 8
// characters (a size of 0 is 8 blanks); the overflow row 299 adds file_size
// to the total its field already holds. Then the number of files found so
// far, the file being entered included, goes right-justified to 3
// characters at row 29, column 71 in hwin, on the search's progress line.
//
// While a search runs show_num counts the files entered before this one, so
// the count shown is show_num + 1.
//
// Figures too large for their fields (a size above 99,999,999 bytes, an
// overflow total past that, more than 999 files) show as stars (BumpChar).
// An overflow total that once did not fit stays stars: the sum is no longer
// known, and digits after it would understate it.
#include <cstring>

#include "dirassist.h"

namespace {
constexpr int16_t kOverflowRow = SHOW_ENTRIES - 1;

// The size field as a number; blanks (and zero bytes) alone read as 0.
// false when the field holds the stars of a figure that did not fit.
bool field_value(const char* field, uint32_t* value) {
    uint64_t n = 0;
    for (int i = 0; i < SIZE_FIELD - 1; ++i) {
        const char c = field[i];
        if (c == '*') return false;
        if (c >= '0' && c <= '9') n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    *value = n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
    return true;
}
}  // namespace

void FileShow(int16_t row) {
    if (row < 0 || row >= SHOW_ENTRIES) return;
    char text[16];
    char* field = showsize[row];
    if (row < kOverflowRow) {
        pc::ultoa(file_size, text, 10);
        BumpChar(text, SIZE_FIELD - 1, blkchr);
        std::memcpy(field, text, SIZE_FIELD);
    } else {
        uint32_t sum = 0;
        if (field_value(field, &sum)) {
            const uint64_t total = static_cast<uint64_t>(sum) + file_size;
            if (total > UINT32_MAX) {
                std::memset(text, '*', SIZE_FIELD - 1);
                text[SIZE_FIELD - 1] = 0;
            } else {
                pc::ultoa(static_cast<uint32_t>(total), text, 10);
                BumpChar(text, SIZE_FIELD - 1, blkchr);
            }
            std::memcpy(field, text, SIZE_FIELD);
        }
    }

    const int32_t found = static_cast<int32_t>(show_num) + 1;
    pc::ltoa(found, text, 10);
    BumpChar(text, 3, blkchr);
    pc::_settextposition(29, 71);
    WrtStrVarLen(text, hwin, page, 2);
}
