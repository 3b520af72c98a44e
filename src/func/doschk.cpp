// SPDX-License-Identifier: MIT
// DosChk: the index (0 to 7) of a character in dos_char, the characters that
// have a meaning in DOS paths, else -1; returned and stored through result.
// The path collation asks for every character it compares, so dos_char is
// read once into a table by character code.
#include <array>

#include "dirassist.h"

namespace {

std::array<int16_t, 256> dos_indexes() {
    std::array<int16_t, 256> index;
    index.fill(-1);
    // From the last entry to the first: a character in dos_char twice keeps
    // the index of its first place.
    for (int16_t i = 7; i >= 0; --i) index[static_cast<unsigned char>(dos_char[i])] = i;
    return index;
}

}  // namespace

int16_t DosChk(char c, int16_t* result) {
    static const std::array<int16_t, 256> indexes = dos_indexes();
    const int16_t index = indexes[static_cast<unsigned char>(c)];
    if (result) *result = index;
    return index;
}
