// SPDX-License-Identifier: MIT
// PathBuild: appends one component to a path: a backslash (unless the path is
// empty) and the part, with trailing blanks cut from the result, so that a
// blank-padded field adds only its text and a blank part after a drive gives
// its root (C: -> C:\). Sets ilen as StrTerm does.
//
// cap is the number of characters path may hold (a terminator follows). A
// result that would be longer is refused before anything is written: path
// stays as it was, ilen is left alone and the result is -1. Otherwise 0.
#include <cstring>

#include "dirassist.h"

int16_t PathBuild(char* path, const char* part, int16_t cap) {
    const int32_t plen = static_cast<int32_t>(std::strlen(path));
    // The part's significant length: its text up to the zero byte, without
    // the trailing blanks the cut would take away again.
    int32_t sig = static_cast<int32_t>(std::strlen(part));
    while (sig > 0 && part[sig - 1] == ' ') --sig;

    // A path that ends in its own backslash (a root such as C:\) takes
    // the part without a second one.
    const int32_t sep = plen > 0 && path[plen - 1] != '\\' ? 1 : 0;
    if (plen + sep + sig > cap) return -1;

    int32_t at = plen;
    if (sep) path[at++] = '\\';
    std::memcpy(path + at, part, static_cast<std::size_t>(sig));
    at += sig;
    path[at] = 0;
    // Cut over the whole result: this also drops blanks an empty path had
    // received from a blank part.
    StrTerm(path, static_cast<int16_t>(at), &ilen);
    return 0;
}
