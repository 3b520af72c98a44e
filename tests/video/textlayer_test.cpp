// SPDX-License-Identifier: MIT
// The adapter's text layer: the cells reported changed since the last look,
// and the keys and lines it keeps for a cell.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/graph.h"
#include "video/adapter.h"

namespace {

using pc::video::Adapter;
using pc::video::AdapterKind;

void box(Adapter& a, short x1, short y1, short x2, short y2, short colour) {
    a.setcolor(colour);
    a.rectangle(pc::_GBORDER, x1, y1, x2, y2);
}

constexpr int kCols = 80;
int cell(int col, int row) { return row * kCols + col; }

struct ChangeCase {
    const char* name;
    std::function<void(Adapter&)> before;  // drawn, then looked at
    std::function<void(Adapter&)> draw;    // drawn after the look
    std::vector<int> changed;              // what the next look reports
};

TEST(TextLayer, ChangedCellsEachOnceInTheOrderTheyChanged) {
    const ChangeCase cases[] = {
        {"a glyph", nullptr, [](Adapter& a) { a.draw_glyph(3, 4, 'A', 14, 0, false); }, {cell(3, 4)}},
        {"the same glyph again", [](Adapter& a) { a.draw_glyph(3, 4, 'A', 14, 0, false); },
         [](Adapter& a) { a.draw_glyph(3, 4, 'A', 14, 0, false); }, {}},
        {"two cells, one of them twice",
         nullptr,
         [](Adapter& a) {
             a.draw_glyph(9, 2, 'x', 15, 0, false);
             a.draw_glyph(1, 1, 'y', 15, 0, false);
             a.draw_glyph(9, 2, 'z', 15, 0, false);
         },
         {cell(9, 2), cell(1, 1)}},
        {"a fill in the colour the cells have", nullptr, [](Adapter& a) { a.fill(4, 4, 30, 40, 0); }, {}},
        {"a rectangle's sides", nullptr, [](Adapter& a) { box(a, 15, 15, 30, 30, 11); },
         {cell(1, 0), cell(2, 0), cell(3, 0), cell(1, 1), cell(2, 1), cell(3, 1)}},
        // What changed after a look at the whole screen is reported again.
        {"a glyph after a mode set was looked at",
         [](Adapter& a) {
             a.set_mode(18);
             a.draw_glyph(5, 5, 'A', 14, 0, false);
         },
         [](Adapter& a) { a.draw_glyph(5, 5, 'B', 14, 0, false); }, {cell(5, 5)}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a(AdapterKind::vga);
        a.set_mode(18);
        if (c.before) c.before(a);
        a.take_changes();
        c.draw(a);
        const Adapter::Changes got = a.take_changes();
        EXPECT_FALSE(got.all);
        EXPECT_EQ(got.cells, c.changed);
        EXPECT_TRUE(a.take_changes().cells.empty());
    }
}

TEST(TextLayer, TheWholeScreenAfterAModeSetOrAScroll) {
    Adapter a(AdapterKind::vga);
    EXPECT_TRUE(a.take_changes().all);
    a.set_mode(18);
    EXPECT_TRUE(a.take_changes().all);
    EXPECT_FALSE(a.take_changes().all);
    a.set_mode(3);
    a.take_changes();
    a.teletype('x', 7);
    for (int i = 0; i < 25; ++i) a.teletype('\n', 7);
    EXPECT_TRUE(a.take_changes().all);
}

// A box around text keeps the text's key and adds its sides as lines; a
// side drawn again in the background takes the line away; a fill that
// cuts into the glyph leaves the cell to its pixels.
TEST(TextLayer, KeysAndLinesOfACell) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    a.draw_glyph(3, 16, 'C', 15, 0, false);
    const uint32_t key = a.cell_key(cell(3, 16));
    ASSERT_TRUE(Adapter::is_glyph_key(key));
    EXPECT_EQ(Adapter::key_char(key), 'C');
    EXPECT_EQ(Adapter::key_fg(key), 15);
    EXPECT_EQ(Adapter::key_bg(key), 0);
    box(a, 3 * 8 - 2, 16 * 16, 4 * 8, 16 * 16 + 14, 11);
    EXPECT_EQ(a.cell_key(cell(3, 16)), key);
    const Adapter::CellLines& lines = a.cell_lines(cell(3, 16));
    ASSERT_EQ(lines.n, 2);
    EXPECT_EQ(lines.s[0].colour, 11);
    EXPECT_FALSE(lines.s[0].vertical);
    EXPECT_EQ(lines.s[0].at, 0);
    EXPECT_EQ(lines.s[1].at, 14);
    // The pixels agree with the layer.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(a.cell_pixel(cell(3, 16), x, y), a.pixel(24 + x, 256 + y)) << x << "," << y;
    box(a, 3 * 8 - 2, 16 * 16, 4 * 8, 16 * 16 + 14, 0);
    EXPECT_EQ(a.cell_lines(cell(3, 16)).n, 0);
    EXPECT_EQ(a.cell_key(cell(3, 16)), key);
    a.fill(24, 256, 27, 271, 0);
    EXPECT_EQ(a.cell_key(cell(3, 16)), Adapter::kUnknown);
}

}  // namespace
