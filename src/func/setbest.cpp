// SPDX-License-Identifier: MIT
// SetBestColorGraphicsMode: sets the first colour graphics mode the display
// accepts, best first; returns its number, or 0 when none was accepted.
#include "dirassist.h"

int16_t SetBestColorGraphicsMode() {
    static const int16_t modes[] = {pc::_VRES16COLOR, pc::_ERESCOLOR, pc::_HRES16COLOR,
                                    pc::_MRES256COLOR, pc::_MRES16COLOR, pc::_MRES4COLOR};
    for (int16_t mode : modes)
        if (pc::_setvideomode(mode) != 0) return mode;
    return 0;
}
