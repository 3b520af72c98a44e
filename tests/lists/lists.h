// SPDX-License-Identifier: MIT
// Shared set-up of the list tests: the paging globals as a fresh list
// leaves them, item arrays filled by hand, and readers of the list area,
// the highlight frame and the rows.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/program.h"

namespace lists {

using progtest::Session;

// Every row of the item array blank, sizes blank, paging at its start.
inline void fresh() {
    for (int i = 0; i < SHOW_ENTRIES; ++i) {
        std::memset(showarr[i], ' ', PATH_LEN);
        showarr[i][PATH_LEN] = 0;
        std::memset(showsize[i], ' ', 8);
        showsize[i][8] = 0;
    }
    show_num = -1;
    env_page = 22;
    env_down = 0;
    env_page_num = 300;
    rw = cl = 0;
    ilen = 99;
    ch = 0;
    dir_switch = 0;
    from_copy_bytes = 0;
    blkchr = ' ';
    std::strcpy(dos_func_code, "7");
    std::strcpy(dos_func_code_sav, "7");
}

// Row i holds text, zero-terminated after it and blank-filled behind.
inline void put(int i, const std::string& text) {
    std::memset(showarr[i], ' ', PATH_LEN);
    std::memcpy(showarr[i], text.data(), text.size());
    showarr[i][text.size()] = 0;
    showarr[i][PATH_LEN] = 0;
}

// Rows 0 on hold the items; show_num is the last one.
inline void put_items(const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) put(static_cast<int>(i), items[i]);
    show_num = static_cast<int16_t>(items.size() - 1);
}

// ITEM00, ITEM01, ...
inline std::string numbered(int i) { return std::string("ITEM") + char('0' + i / 10) + char('0' + i % 10); }
inline std::vector<std::string> numbered_items(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(numbered(i));
    return v;
}

inline std::string trimmed(std::string s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// What text row `row` shows from column col over width cells, trailing
// blanks dropped.
inline std::string shown(int row, int col = 4, int width = 50) { return trimmed(Session::text(row, col, width)); }

// The eleven list rows of one column.
inline std::vector<std::string> column(int col = 4, int width = 50) {
    std::vector<std::string> v;
    for (int row = 17; row <= 27; ++row) v.push_back(shown(row, col, width));
    return v;
}

// The rows a page starting at item `first` of numbered items shows: items
// first to last, then empty rows.
inline std::vector<std::string> page_of(int first, int last) {
    std::vector<std::string> v;
    for (int i = first; i <= last; ++i) v.push_back(numbered(i));
    while (v.size() < 11) v.push_back("");
    return v;
}

// Whether the highlight frame around a text of len characters at (row, col)
// stands in colour: its corners and the middle of its left and right edges.
inline bool framed(int row, int col, int len, int colour) {
    const int x1 = 8 * (col - 1) - 2, y1 = 16 * (row - 1);
    const int x2 = 8 * (col - 1 + len), y2 = y1 + 14;
    return Session::pixel(x1, y1) == colour && Session::pixel(x2, y1) == colour &&
           Session::pixel(x1, y2) == colour && Session::pixel(x2, y2) == colour &&
           Session::pixel(x1, y1 + 7) == colour && Session::pixel(x2, y1 + 7) == colour;
}

// The list box interior holds nothing but the background.
inline bool box_clear() {
    for (int y = 245; y <= 443; ++y)
        for (int x = 18; x <= 621; ++x)
            if (Session::pixel(x, y) != 0) return false;
    return true;
}

// A text row holds nothing but the background from column col over count cells.
inline bool row_clear(int row, int col, int count) {
    for (int y = 16 * (row - 1); y < 16 * row; ++y)
        for (int x = 8 * (col - 1); x < 8 * (col - 1 + count); ++x)
            if (Session::pixel(x, y) != 0) return false;
    return true;
}

// A session with the main screen drawn and the list globals fresh.
struct Screen {
    Session session;
    explicit Screen(bool mouse = true) : session(mouse) {
        fresh();
        Set_Dir_Screen();
    }
};

}  // namespace lists
