// SPDX-License-Identifier: MIT
// SetFactors: the text-cell geometry every area and box is computed from:
// 8 x 16 pixel cells on the 640 x 480 screen, no scaling.
#include "dirassist.h"

void SetFactors() {
    c_p = 8;
    r_p = 16;
    o_width = 8;
    c_p_factor = 1.0f;
    r_factor = 1.0f;
    r_p_factor = 1.0f;
}
