// SPDX-License-Identifier: MIT
// GetDTA: builds the full path of the directory just found: entry dir_index
// of dir, a backslash unless that is a root (3 characters), and the name from
// the transfer area (offset 1Eh, at most 13 characters, up to its zero byte
// or a blank). The path goes to filepath[list_index] and dir_sub[sub_index];
// a sub_index outside dir_sub puts it into filepath only (a directory the
// scan lists but has no room to walk).
#include <cstring>

#include "dirassist.h"

void GetDTA(int16_t list_index, int16_t dir_index, int16_t sub_index) {
    if (list_index < 0 || list_index >= FILEPATH_SORTED || dir_index < 0 ||
        dir_index >= LEVEL_ENTRIES || !ptr)
        return;
    char* e = filepath[list_index];
    const std::size_t len = strnlen(dir[dir_index], PATH_LEN);
    std::size_t n = len;
    std::memcpy(e, dir[dir_index], n);
    if (len != 3 && n < PATH_LEN) e[n++] = '\\';
    // The scan leaves out paths longer than 50 characters before it calls
    // here; the bound keeps any other call within the entry.
    const char* name = reinterpret_cast<const char*>(ptr + 0x1E);
    for (int j = 0; j < 13 && name[j] && name[j] != ' ' && n < PATH_LEN; ++j) e[n++] = name[j];
    e[n] = 0;
    if (sub_index >= 0 && sub_index < LEVEL_ENTRIES) std::memcpy(dir_sub[sub_index], e, n + 1);
}
