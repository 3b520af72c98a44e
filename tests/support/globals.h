// SPDX-License-Identifier: MIT
// The program's globals as the shell leaves them once its main screen is up
// (mode 18, the geometry factors, the colour roles, page 0, the list width,
// the mouse choice), for every in-process test and benchmark that runs the
// program's operations without the shell.
#pragma once
#include "dirassist.h"
#include "video/adapter.h"

namespace progtest {

inline void reset_globals(bool with_mouse) {
    pc::video::adapter().set_mode(18);
    SetFactors();
    page = 0;
    SetColourRoles();
    lchr = lchr_sv = 28;
    blkchr = ' ';
    mos_sup = 'Y';
    mosyn[0] = with_mouse ? 'Y' : 'N';
    mosyn[1] = 0;
}

}  // namespace progtest
