// SPDX-License-Identifier: MIT
// What a terminal cell shows of a text cell of the emulated screen, and the
// terminal colours chosen for the screen's colours.
#include <gtest/gtest.h>

#include "display/terminal_cells.h"
#include "pc/graph.h"
#include "video/adapter.h"

namespace {

using pc::display::CellLook;
using pc::display::Line;
using pc::display::look_at;

// The 640 x 480 screen with palette value 0 black, 7 grey, 11 cyan, 14 yellow.
struct Screen {
    pc::video::Adapter a{pc::video::AdapterKind::vga};
    Screen() { a.set_mode(18); }
    std::array<uint32_t, 256> rgb() const { return a.rgb(); }
    CellLook at(int col, int row) const { return look_at(a, rgb(), col, row); }
    void box(int x1, int y1, int x2, int y2, short colour) {
        a.setcolor(colour);
        a.rectangle(pc::_GBORDER, static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2),
                    static_cast<short>(y2));
    }
    void text(int col, int row, const char* s, uint8_t fg) {
        for (; *s; ++s, ++col) a.draw_glyph(col, row, static_cast<uint8_t>(*s), fg, 0, false);
    }
};

TEST(TerminalCells, TextInTheColoursOfItsPixels) {
    Screen s;
    s.text(3, 4, "Ab", 14);
    const auto rgb = s.rgb();
    EXPECT_EQ(s.at(3, 4), (CellLook{U'A', Line::none, rgb[14], rgb[0]}));
    EXPECT_EQ(s.at(4, 4).ch, U'b');
    // A cell of one colour is a blank in that colour, white over a dark
    // one and black over a light one.
    s.a.fill(80, 160, 87, 175, 4);
    EXPECT_EQ(s.at(10, 10), (CellLook{U' ', Line::none, 0xFFFFFF, rgb[4]}));
    EXPECT_EQ(s.at(20, 20), (CellLook{U' ', Line::none, 0xFFFFFF, rgb[0]}));
    s.a.fill(80, 160, 87, 175, 14);
    EXPECT_EQ(s.at(10, 10), (CellLook{U' ', Line::none, 0x000000, rgb[14]}));
}

// The window outline as the main screen draws it: one pixel inside the
// second column and the last line of the first row.
TEST(TerminalCells, OutlineBetweenCellsBecomesLineCharacters) {
    Screen s;
    s.a.fill(0, 0, 9, 479, 7);  // a filled margin: its edge is no line
    s.box(15, 15, 624, 222, 11);
    const auto cyan = s.rgb()[11];
    struct Case {
        int col, row;
        Line line;
    };
    for (const Case& c : {Case{1, 0, Line::down_right}, Case{2, 0, Line::horizontal}, Case{40, 0, Line::horizontal},
                          Case{78, 0, Line::down_left}, Case{1, 5, Line::vertical}, Case{78, 5, Line::vertical},
                          Case{1, 13, Line::up_right}, Case{78, 13, Line::up_left}, Case{40, 13, Line::horizontal},
                          Case{1, 14, Line::none}, Case{0, 5, Line::none}, Case{40, 5, Line::none}}) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        const CellLook l = s.at(c.col, c.row);
        EXPECT_EQ(l.line, c.line);
        if (c.line != Line::none) {
            EXPECT_EQ(l.fg, cyan);
        }
    }
}

// A box around a row of text (a framed prompt, the current list line):
// two pixels left of the first cell, on the first column after the last, on
// the row's first and second-to-last lines.
TEST(TerminalCells, BoxAroundTextBecomesABar) {
    Screen s;
    s.text(3, 16, "C:\\ X", 15);
    s.box(3 * 8 - 2, 16 * 16, 8 * 8, 16 * 16 + 14, 11);
    const auto rgb = s.rgb();
    EXPECT_EQ(s.at(2, 16), (CellLook{U' ', Line::vertical, rgb[11], rgb[0]}));
    EXPECT_EQ(s.at(8, 16), (CellLook{U' ', Line::vertical, rgb[11], rgb[0]}));
    // The text over the box's colour, in the background's colour; the blank
    // between the words is part of the bar.
    EXPECT_EQ(s.at(3, 16), (CellLook{U'C', Line::none, rgb[0], rgb[11]}));
    EXPECT_EQ(s.at(5, 16), (CellLook{U'\\', Line::none, rgb[0], rgb[11]}));
    EXPECT_EQ(s.at(6, 16), (CellLook{U' ', Line::none, rgb[0], rgb[11]}));
    EXPECT_EQ(s.at(7, 16).bg, rgb[11]);
    EXPECT_EQ(s.at(3, 17), (CellLook{U' ', Line::none, 0xFFFFFF, rgb[0]}));
}

// A cell read before is read again as it shows now: in the colours its
// pixel values show now, and a line's ends from the neighbours as they are.
TEST(TerminalCells, CellSeenBeforeReadAsItIsNow) {
    Screen s;
    s.text(3, 4, "AA", 14);
    auto rgb = s.rgb();
    EXPECT_EQ(s.at(3, 4), (CellLook{U'A', Line::none, rgb[14], rgb[0]}));
    EXPECT_EQ(s.at(4, 4), (CellLook{U'A', Line::none, rgb[14], rgb[0]}));
    rgb[14] = 0x123456;
    EXPECT_EQ(look_at(s.a, rgb, 3, 4), (CellLook{U'A', Line::none, 0x123456, rgb[0]}));
    rgb[0] = 0xFFFFFF;
    EXPECT_EQ(look_at(s.a, rgb, 4, 4), (CellLook{U'A', Line::none, 0x123456, 0xFFFFFF}));
    // An upright line; then a line goes on from it into the right
    // neighbour, the cell's own pixels as they were.
    s.box(15, 15, 624, 222, 11);
    EXPECT_EQ(s.at(1, 5).line, Line::vertical);
    s.box(15, 5 * 16 + 8, 100, 5 * 16 + 8, 11);
    EXPECT_EQ(s.at(1, 5).line, Line::tee_right);
    EXPECT_EQ(s.at(2, 5).line, Line::horizontal);
    // The same on the top row, whose block around reaches past the screen:
    // a line from below joins the frame's top line there.
    EXPECT_EQ(s.at(40, 0).line, Line::horizontal);
    s.box(324, 16, 324, 40, 11);
    EXPECT_EQ(s.at(40, 0).line, Line::tee_down);
}

TEST(TerminalCells, LineJoiningAllEnds) {
    struct Case {
        bool l, r, u, d;
        Line line;
    };
    for (const Case& c : {Case{0, 0, 0, 0, Line::none}, Case{1, 1, 0, 0, Line::horizontal},
                          Case{1, 0, 0, 0, Line::horizontal}, Case{0, 0, 1, 1, Line::vertical},
                          Case{0, 0, 0, 1, Line::vertical}, Case{0, 1, 0, 1, Line::down_right},
                          Case{1, 0, 0, 1, Line::down_left}, Case{0, 1, 1, 0, Line::up_right},
                          Case{1, 0, 1, 0, Line::up_left}, Case{0, 1, 1, 1, Line::tee_right},
                          Case{1, 0, 1, 1, Line::tee_left}, Case{1, 1, 0, 1, Line::tee_down},
                          Case{1, 1, 1, 0, Line::tee_up}, Case{1, 1, 1, 1, Line::cross}}) {
        SCOPED_TRACE(std::to_string(c.l) + std::to_string(c.r) + std::to_string(c.u) + std::to_string(c.d));
        EXPECT_EQ(pc::display::line_joining(c.l, c.r, c.u, c.d), c.line);
    }
}

TEST(TerminalCells, NearestTerminalColours) {
    struct Case {
        uint32_t rgb;
        int of256, of16;
    };
    for (const Case& c : {Case{0x000000, 16, 0}, Case{0xFFFFFF, 231, 15}, Case{0xAA0000, 124, 1},
                          Case{0x00AAAA, 37, 6}, Case{0x555555, 240, 8}, Case{0xFFFF55, 227, 11},
                          Case{0xAAAAAA, 248, 7}}) {
        SCOPED_TRACE(c.rgb);
        EXPECT_EQ(pc::display::nearest_256(c.rgb), c.of256);
        EXPECT_EQ(pc::display::nearest_16(c.rgb), c.of16);
    }
    // Against a search through every entry of the cube and the ramp (the
    // lowest of equally near ones), over a grid through all the levels and
    // the points halfway between them, where ties fall.
    auto distance = [](uint32_t a, uint32_t b) {
        long d = 0;
        for (int shift : {16, 8, 0}) {
            const long x = static_cast<long>(a >> shift & 0xFF) - static_cast<long>(b >> shift & 0xFF);
            d += x * x;
        }
        return d;
    };
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v < 256; v += 5) values.push_back(v);
    for (uint32_t v : {47u, 48u, 115u, 155u, 195u, 235u, 8u, 13u, 18u, 238u, 243u, 254u}) values.push_back(v);
    int wrong = 0;
    for (uint32_t r : values)
        for (uint32_t g : values)
            for (uint32_t b : values) {
                const uint32_t rgb = r << 16 | g << 8 | b;
                int want = 16;
                for (int i = 17; i < 256; ++i)
                    if (distance(rgb, pc::display::palette_256(i)) < distance(rgb, pc::display::palette_256(want)))
                        want = i;
                if (pc::display::nearest_256(rgb) != want && ++wrong < 10)
                    ADD_FAILURE() << std::hex << rgb << ": " << std::dec << pc::display::nearest_256(rgb)
                                  << ", not " << want;
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pc::display::palette_256(196), 0xFF0000u);
    EXPECT_EQ(pc::display::palette_256(232), 0x080808u);
}

}  // namespace
