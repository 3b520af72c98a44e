// SPDX-License-Identifier: MIT
// FuncFile: the file search of "5=Erase A File" and "7=File Directory". The
// pattern as typed is normalised in work_str (no dot: "*.*" appended, so ABC
// finds every name beginning with ABC and nothing finds everything; a dot at
// the end: "*" appended; otherwise as typed), the file list is emptied,
// FileFind fills it from directory dir_path of the current drive, and the
// first page of the list is shown in two columns. Afterwards show_num is the
// index of the last row in use (-1 when nothing was found), dir_path is as
// the caller left it, and the drive's current directory is dir_path.
//
// A pattern that names a drive or a directory (a ":" or a "\\" in it, such
// as ..\OTHER\*.TXT) finds nothing: DOS would search that other directory,
// while the list joins every name found to dir_path, so the list, and what
// an erase removes, would name files the pattern never matched.
#include <cstring>

#include "dirassist.h"

void FuncFile(const char* pattern) {
    StrBlank(work_str, 1, WORK_LEN);
    if (pattern) std::memcpy(work_str, pattern, strnlen(pattern, WORK_LEN));
    int16_t last = -1;
    StrTerm(work_str, WORK_LEN, &last);
    std::size_t len = static_cast<std::size_t>(last + 1);

    const char* dot = static_cast<const char*>(std::memchr(work_str, '.', len));
    const char* tail = !dot ? "*.*" : (dot == work_str + len - 1 ? "*" : "");
    // Within the 128 characters of the field; a pattern that leaves no room
    // (no DOS name is that long) is searched as typed.
    if (len + std::strlen(tail) <= WORK_LEN) std::strcpy(work_str + len, tail);

    for (int r = 0; r < SHOW_ENTRIES; ++r) {
        StrBlank(showarr[r], 1, PATH_LEN);
        StrBlank(showsize[r], 1, SIZE_FIELD - 1);
    }
    show_num = 0;
    files_unlisted = 0;
    overflow_space = 0;
    overflow_cluster = 0;

    if (std::strpbrk(work_str, ":\\") == nullptr) {
        std::memcpy(path_hold, dir_path, PATH_BUF);
        FileFind(work_str, dir_path, 29, 4, &show_num);
        std::memcpy(dir_path, path_hold, PATH_BUF);
    }
    --show_num;

    env_page_num = 300;
    env_down = 0;
    EnvPage(17, 27, 4, 40, 38);
}
