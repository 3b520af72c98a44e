// SPDX-License-Identifier: MIT
// SetDTA: records the address of the DOS disk transfer area in ptr and builds
// the search pattern of one directory of the scan in search_pattern: "*.*"
// for index 99 (the current directory, a root), else entry dir_index of dir
// followed by "\*.*". search_ptr points at the pattern.
#include <cstring>

#include "dirassist.h"

void SetDTA(int16_t dir_index) {
    pc::REGS in{}, out{};
    pc::SREGS sr{};
    in.h.ah = 0x2F;  // get disk transfer area address: ES:BX
    pc::intdosx(&in, &out, &sr);
    ptr = pc::MK_FP(sr.es, out.x.bx);

    // An index outside dir has no entry to name: it lists the current
    // directory, as 99 does.
    if (dir_index < 0 || dir_index >= LEVEL_ENTRIES) {
        std::memcpy(search_pattern, "*.*", 4);
    } else {
        // At most 50 characters, "\*.*" and the terminator: 55 bytes.
        const std::size_t n = strnlen(dir[dir_index], PATH_LEN);
        std::memcpy(search_pattern, dir[dir_index], n);
        std::memcpy(search_pattern + n, "\\*.*", 5);
    }
    search_ptr = search_pattern;
}
