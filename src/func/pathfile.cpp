// SPDX-License-Identifier: MIT
// PathFile: splits a path at its last backslash into the directory before
// it and the name after it, both zero-terminated. A path without a
// backslash gives two empty texts. Each out-field must hold the path's
// length plus one.
#include <cstring>

#include "dirassist.h"

void PathFile(const char* path, char* directory, char* name) {
    const char* slash = std::strrchr(path, '\\');
    if (!slash) {
        directory[0] = 0;
        name[0] = 0;
        return;
    }
    const std::size_t dir_len = static_cast<std::size_t>(slash - path);
    std::memmove(directory, path, dir_len);
    directory[dir_len] = 0;
    std::strcpy(name, slash + 1);
}
