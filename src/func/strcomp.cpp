// SPDX-License-Identifier: MIT
// StrComp: compares positions from to to (1-based, inclusive) of the first
// text with the second text from position second_from on. comp_result is 0
// when every compared pair agrees (an empty range agrees too), else 1. With
// fold 0 the characters must be equal; otherwise letters agree without
// regard to case: a lower-case second character must equal the first one
// made lower case, any other second character the first one made upper case.
#include "dirassist.h"

namespace {
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
}  // namespace

void StrComp(const char* first, const char* second, int16_t from, int16_t to,
             int16_t second_from, int16_t fold) {
    comp_result = 0;
    if (from > to) return;
    // Positions start at 1; a range that begins before either text names
    // nothing that could agree.
    if (from < 1 || second_from < 1) {
        comp_result = 1;
        return;
    }
    int16_t j = second_from;
    for (int16_t i = from; i <= to; ++i, ++j) {
        const char a = first[i - 1];
        const char b = second[j - 1];
        if (a == b) continue;
        if (fold != 0) {
            const bool b_lower = b >= 'a' && b <= 'z';
            if (b_lower ? b == lower(a) : b == upper(a)) continue;
        }
        comp_result = 1;
        return;
    }
}
