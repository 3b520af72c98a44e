// SPDX-License-Identifier: MIT
// Shared set-up of the selection and removal tests: a file list filled by
// hand (paths and size fields), and the readers of the totals line.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lists/lists.h"

namespace seltest {

using progtest::Session;

struct File {
    std::string path;
    uint32_t size;
};

// Row r holds the path (zero-terminated, blank-filled behind) and the size,
// right-justified in 8 characters (0 as blanks), as the search leaves it.
inline void put_file(int r, const File& f) {
    lists::put(r, f.path);
    std::string t = f.size == 0 ? std::string(8, ' ') : std::to_string(f.size);
    t.insert(0, t.size() < 8 ? 8 - t.size() : 0, ' ');
    std::snprintf(showsize[r], SIZE_FIELD, "%s", t.substr(0, 8).c_str());
}

inline void put_files(const std::vector<File>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) put_file(static_cast<int>(i), files[i]);
    show_num = static_cast<int16_t>(files.size() - 1);
}

// A row's text up to its terminator, blanks and all.
inline std::string row_text(int r) { return std::string(showarr[r], strnlen(showarr[r], PATH_LEN)); }

// A figure of the totals line as it must read: right-justified in 8 cells,
// 0 as blanks.
inline std::string figure(uint32_t v) {
    if (v == 0) return std::string(8, ' ');
    char t[16];
    std::snprintf(t, sizeof t, "%8u", v);
    return t;
}

}  // namespace seltest
