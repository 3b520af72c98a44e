// SPDX-License-Identifier: MIT
// Shared set-up of the prompt tests: the globals the prompts read and
// leave, reset before each test, and small readers of the results.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/program.h"

namespace prompts {

// The globals as the shell leaves them before a prompt: fields blank,
// nothing on the working path, drive C: chosen.
inline void fresh_globals() {
    std::memset(work_str, 0, sizeof work_str);
    std::memset(path_hold, 0, sizeof path_hold);
    progtest::set_field(dr_spec, "", 2);
    progtest::set_field(search_dir, "", PATH_LEN);
    progtest::set_field(sub_dir, "", PATH_LEN);
    progtest::set_field(searchfile, "", PATH_LEN);
    drive_no = 3;
    new_drive = 0;
    dir_change = 0;
    cluster_size = 0;
    ilen = l = ch = k = 0;
    env_switch = 0;
}

// The current directory of a drive as DOS reports it.
inline std::string cwd(int drive) {
    char buf[80];
    return pc::_getdcwd(drive, buf, sizeof buf) ? std::string(buf) : std::string("?");
}

// A field's text up to its first zero byte.
inline std::string text_of(const char* field) { return std::string(field); }

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Whether positions 1 to n of a field are blanks with a zero byte after them.
inline bool blank_field(const char* field, int n) {
    for (int i = 0; i < n; ++i)
        if (field[i] != ' ') return false;
    return field[n] == 0;
}

}  // namespace prompts
