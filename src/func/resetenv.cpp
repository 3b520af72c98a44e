// SPDX-License-Identifier: MIT
// ResetEnv: shows the notice that the directory list is being rebuilt, at
// column 19 of a text row, in the highlight colour. The drive argument has no
// effect.
#include "dirassist.h"

void ResetEnv(int16_t /*drive_num*/, int16_t row) {
    static const char notice[] = "Now Updating New Directory Information . . .";
    static_assert(sizeof notice == 45);
    pc::_settextposition(row, 19);
    WrtStrVarLen(notice, htclr, page, 43);
}
