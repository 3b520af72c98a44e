// SPDX-License-Identifier: MIT
// The adapter's text layer against its pixels: over screens the program's
// own drawing operations make (its main screen, labels, framed items framed
// and unframed, messages, erased cells and areas) in a random order, every
// cell looks the same built from the text layer as read back from the
// pixels. The seed is printed when a cell differs; DIRASSIST_TEST_SEED=N
// runs that one again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>
#include <random>
#include <string>

#include "dirassist.h"
#include "display/terminal_cells.h"
#include "pc/graph.h"
#include "support/capture.h"
#include "support/globals.h"
#include "video/adapter.h"

namespace {

using namespace pc;
using display::CellLook;

std::string describe(const CellLook& l) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "U+%04X line %d fg %06X bg %06X", static_cast<unsigned>(l.ch),
                  static_cast<int>(l.line), l.fg, l.bg);
    return buf;
}

// The cells whose looks differ, one line each, and how many.
std::string differences(int* count) {
    const video::Adapter& a = video::adapter();
    const auto rgb = a.rgb();
    std::string out;
    *count = 0;
    for (int r = 0; r < a.mode().rows; ++r)
        for (int c = 0; c < a.mode().cols; ++c) {
            const CellLook layer = display::look_of_cell(a, rgb, c, r);
            const CellLook pixels = display::look_at(a, rgb, c, r);
            if (layer == pixels) continue;
            if (++*count <= 8) {
                const int cell = r * a.mode().cols + c;
                char k[64];
                std::snprintf(k, sizeof k, "key %08X lines", a.cell_key(cell));
                out += k;
                const auto& ls = a.cell_lines(cell);
                for (int i = 0; i < ls.n; ++i)
                    out += " [" + std::to_string(ls.s[i].colour) + (ls.s[i].vertical ? " v " : " h ") +
                           std::to_string(ls.s[i].at) + " " + std::to_string(ls.s[i].from) + ".." +
                           std::to_string(ls.s[i].to) + "]";
                out += "; ";
                out += "row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) + ": text layer " +
                       describe(layer) + ", pixels " + describe(pixels) + "\n";
            }
        }
    return out;
}

std::string random_text(std::mt19937& rng, int most) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgjpqy0123456789:\\.*?-_=     ";
    std::string s(std::uniform_int_distribution<int>(1, most)(rng), ' ');
    for (char& ch : s) ch = kChars[std::uniform_int_distribution<int>(0, sizeof kChars - 2)(rng)];
    return s;
}

class CellView : public ::testing::Test {
protected:
    void SetUp() override {
        support::capture_stderr();
        ASSERT_EQ(_setvideomode(_VRES16COLOR), 30);
        progtest::reset_globals(false);
        Set_Dir_Screen();
    }
    void TearDown() override {
        _setvideomode(_DEFAULTMODE);
        support::captured_stderr();
    }
};

TEST_F(CellView, TextLayerLooksAsThePixelsReadBack) {
    int count = 0;
    EXPECT_EQ(differences(&count), "") << "the main screen as drawn";

    const char* given = std::getenv("DIRASSIST_TEST_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int colours[] = {0, 11, 14, 15, bclr, 7};
    // The items framed now, as the program's lists frame their current
    // line and unframe it when the highlight moves on.
    struct Item {
        int row, col;
        std::string text;
    };
    std::vector<Item> framed;
    auto frame = [](const Item& it, int colour) {
        ShowItem(static_cast<int16_t>(it.row), static_cast<int16_t>(it.col), it.text.c_str(),
                 static_cast<int16_t>(colour));
    };
    for (int step = 0; step < 300; ++step) {
        std::string what;
        switch (pick(0, 6)) {
        case 0: {  // a label or a list line
            const int row = pick(2, 29), col = pick(2, 70);
            const std::string s = random_text(rng, 78 - col);
            _settextposition(static_cast<short>(row), static_cast<short>(col));
            WrtRun(s.c_str(), static_cast<int16_t>(colours[pick(0, 5)]), page, static_cast<int16_t>(s.size() - 1));
            what = "text \"" + s + "\" at " + std::to_string(row) + "," + std::to_string(col);
            break;
        }
        case 1: {  // the highlight on an item of a list
            // Off the message lines, which frame messages of their own.
            int row = pick(3, 27);
            if (row >= 12) row += 2;
            const Item it{row, std::array{4, 24, 48}[static_cast<size_t>(pick(0, 2))], random_text(rng, 16)};
            for (auto i = framed.begin(); i != framed.end();)
                if (i->row == it.row && i->col == it.col) {
                    frame(*i, bclr);
                    i = framed.erase(i);
                } else {
                    ++i;
                }
            frame(it, 11);
            framed.push_back(it);
            what = "framed \"" + it.text + "\" at " + std::to_string(it.row) + "," + std::to_string(it.col);
            break;
        }
        case 2: {  // the highlight moves off an item
            if (framed.empty()) continue;
            const auto i = framed.begin() + pick(0, static_cast<int>(framed.size()) - 1);
            frame(*i, bclr);
            what = "unframed \"" + i->text + "\" at " + std::to_string(i->row) + "," + std::to_string(i->col);
            framed.erase(i);
            break;
        }
        case 3: {
            const int row = pick(12, 13);
            const std::string s = random_text(rng, 50);
            InpMes(static_cast<int16_t>(row), 0, s.c_str());
            what = "message \"" + s + "\" on " + std::to_string(row);
            break;
        }
        case 4:  // the message lines cleared
            ClrArea(12, 13, bclr, 49);
            ClrArea(13, 13, bclr, 54);
            what = "message lines cleared";
            break;
        case 5:  // the lower window and the status line cleared
            SetArea(18, 245, 621, 443, bclr);
            SetArea(18, 444, 621, 445, bclr);
            ClrArea(29, 4, bclr, 76);
            framed.erase(std::remove_if(framed.begin(), framed.end(), [](const Item& i) { return i.row >= 16; }),
                         framed.end());
            what = "lower window cleared";
            break;
        default:
            Set_Dir_Screen();
            framed.clear();
            what = "the main screen again";
            break;
        }
        const std::string diff = differences(&count);
        ASSERT_EQ(diff, "") << count << " cells differ after step " << step << " (" << what << "); seed " << seed;
    }
}

}  // namespace
