// SPDX-License-Identifier: MIT
// WrtStrVarLen: writes the characters at offsets 0 to last of a text (fewer
// when it ends first). A last index of 0 or less writes nothing.
#include "dirassist.h"

void WrtStrVarLen(const char* text, int16_t colour, int16_t pg, int16_t last) {
    if (last <= 0) return;
    WrtRun(text, colour, pg, last);
}
