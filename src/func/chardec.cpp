// SPDX-License-Identifier: MIT
// CharDec: the code of a letter A to Z or a to z, looked up in the letter
// tables, else 0; the result is returned and also stored through result.
// The path collation asks for every character it compares, so the tables
// are read once into a table by character code.
#include <array>

#include "dirassist.h"

namespace {

std::array<int16_t, 256> letter_codes() {
    std::array<int16_t, 256> codes{};
    // From the last entry to the first, so that a character in the tables
    // twice keeps the code of its first entry, the upper case table first.
    for (int i = 25; i >= 0; --i) {
        codes[static_cast<unsigned char>(alpha_lower[i])] = dec_lower[i];
        codes[static_cast<unsigned char>(alpha_upper[i])] = dec_upper[i];
    }
    return codes;
}

}  // namespace

int16_t CharDec(char c, int16_t* result) {
    static const std::array<int16_t, 256> codes = letter_codes();
    const int16_t code = codes[static_cast<unsigned char>(c)];
    if (result) *result = code;
    return code;
}
