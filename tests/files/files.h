// SPDX-License-Identifier: MIT
// Helpers of the file-list tests: the list emptied as a search starts, rows
// read back as strings, and a look at the colours drawn in a text cell.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "support/program.h"

namespace filetest {

// Every row of the file list as the search leaves it before it fills it:
// 50 blanks in the name field, 8 in the size field.
inline void empty_list() {
    for (int r = 0; r < SHOW_ENTRIES; ++r) {
        StrBlank(showarr[r], 1, PATH_LEN);
        StrBlank(showsize[r], 1, SIZE_FIELD - 1);
    }
}

// The entry of a row without its blank padding.
inline std::string entry(int r) {
    std::string s(showarr[r], strnlen(showarr[r], PATH_LEN));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
inline std::string size_field(int r) { return std::string(showsize[r], strnlen(showsize[r], 8)); }

// The entries of rows 0 to last.
inline std::vector<std::string> entries(int last) {
    std::vector<std::string> v;
    for (int r = 0; r <= last && r < SHOW_ENTRIES - 1; ++r) v.push_back(entry(r));
    return v;
}

// True when some pixel of text cell (row, col) (1-based) has the colour.
inline bool cell_has_colour(int row, int col, int colour) {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
        for (int x = (col - 1) * 8; x < col * 8; ++x)
            if (progtest::Session::pixel(x, y) == colour) return true;
    return false;
}

// The progress line (row 29) as last seen at a DOS call while the
// operation worked, after it first showed "Searching".
struct ProgressWatch {
    std::string last;
    explicit ProgressWatch(progtest::Session& s) : s_(s) {
        s_.feed().on_dos_call = [this] {
            std::string line = progtest::Session::text(29, 1, 80);
            if (line.find("Searching Directory") != std::string::npos) last = line;
        };
    }
    ~ProgressWatch() { s_.feed().on_dos_call = nullptr; }
    // Cells col to col + count - 1 (1-based) of the line last seen.
    std::string at(int col, int count) const {
        const std::size_t end = static_cast<std::size_t>(col - 1 + count);
        return last.size() >= end ? last.substr(col - 1, count) : std::string();
    }

private:
    progtest::Session& s_;
};

}  // namespace filetest
