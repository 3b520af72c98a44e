// SPDX-License-Identifier: MIT
// Video BIOS: character writes, teletype, cursor, video state, console.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "hooks.h"
#include "pc/graph.h"
#include "pc/regs.h"
#include "video/font.h"
#include "video_test_util.h"
#include "support/capture.h"

namespace {

using pc::REGS;
using pc::SREGS;
using pc::video::Adapter;
using pc::video::AdapterKind;
using videotest::call;
using videotest::cell_row;
using videotest::count;

void gotoxy(Adapter& a, int col, int row) { call(a, 0x0200, 0, 0, static_cast<uint16_t>(row << 8 | col)); }
void put(Adapter& a, uint8_t ch, uint8_t colour, int count = 1) { call(a, 0x0900 | ch, colour, count); }

// Cell (col, row) shows glyph `ch` in `fg` and everything else in `bg`.
void expect_cell(const Adapter& a, int col, int row, uint8_t ch, uint8_t fg, uint8_t bg) {
    const int h = a.mode().cell_height;
    const uint8_t* g = pc::video::glyph_table(h) + ch * h;
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(cell_row(a, col, row, y, fg), g[y]) << "line " << y;
        ASSERT_EQ(cell_row(a, col, row, y, bg), static_cast<uint8_t>(~g[y])) << "line " << y;
    }
}

struct CharCase {
    int mode;
    uint8_t attr;
    uint8_t fg;
    uint8_t bg;
};

TEST(WriteChar, DrawsTheGlyphInTheColourOverTheWholeCell) {
    const CharCase cases[] = {
        {18, 14, 14, 0}, {18, 0x7E, 14, 0}, {16, 15, 15, 0}, {14, 10, 10, 0}, {13, 12, 12, 0},
        {19, 200, 200, 0}, {4, 3, 3, 0},    {3, 0x1E, 14, 1},  // text mode: attribute fg/bg
        {3, 0x9E, 14, 1},                                      // blink bit does not reach the background
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " attr " + std::to_string(c.attr));
        Adapter a(AdapterKind::vga);
        ASSERT_TRUE(a.set_mode(c.mode));
        const int h = a.mode().cell_height;
        a.fill(0, 0, a.width() - 1, a.height() - 1, 2);  // something to overwrite
        gotoxy(a, 5, 3);
        put(a, 'A', c.attr);
        expect_cell(a, 5, 3, 'A', c.fg, c.bg);
        EXPECT_EQ(count(a, 2), a.width() * a.height() - 8 * h);  // only that cell changed
        REGS cur = call(a, 0x0300);
        EXPECT_EQ(cur.h.dl, 5);  // the cursor does not move
        EXPECT_EQ(cur.h.dh, 3);
    }
}

TEST(WriteChar, FontHasDistinctNonBlankGlyphsAndBlankOnes) {
    for (int h : {8, 14, 16}) {
        const uint8_t* t = pc::video::glyph_table(h);
        auto bits = [&](int ch) {
            int n = 0;
            for (int y = 0; y < h; ++y) n += __builtin_popcount(t[ch * h + y]);
            return n;
        };
        for (int ch : {0x00, 0x20, 0xFF}) EXPECT_EQ(bits(ch), 0) << h << " " << ch;
        for (int ch : {0x41, 0x67, 0x30, 0x01, 0x10, 0xB3, 0xC9, 0xDB, 0xE0, 0xE3, 0xF1, 0xFB, 0xEC, 0xA9})
            EXPECT_GT(bits(ch), 3) << h << " " << ch;
        EXPECT_NE(std::memcmp(t + 'O' * h, t + '0' * h, h), 0);
        EXPECT_NE(std::memcmp(t + 0x1E * h, t + 0x18 * h, h), 0);  // triangle, not arrow
    }
}

TEST(WriteChar, RepeatsAlongTheScreenAndStopsAtItsEnd) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    gotoxy(a, 78, 0);
    put(a, 'x', 15, 3);
    expect_cell(a, 78, 0, 'x', 15, 0);
    expect_cell(a, 79, 0, 'x', 15, 0);
    expect_cell(a, 0, 1, 'x', 15, 0);
    EXPECT_EQ(call(a, 0x0300).h.dl, 78);

    Adapter b(AdapterKind::vga);
    b.set_mode(18);
    gotoxy(b, 79, 29);
    put(b, 'x', 15, 500);  // past the last cell: nothing beyond it
    put(b, 'y', 15, 0);    // no copies
    expect_cell(b, 79, 29, 'x', 15, 0);
    EXPECT_EQ(count(b, 0), 640 * 480 - count(b, 15));
    gotoxy(b, 10, 40);  // below the screen: drawn nowhere
    put(b, 'x', 9);
    EXPECT_EQ(count(b, 9), 0);
}

TEST(WriteChar, ColourBitSevenXorsInTheGraphicsModes) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    a.fill(0, 0, 7, 15, 6);
    put(a, 'A', 0x80 | 3);
    const uint8_t* g = pc::video::glyph_table(16) + 'A' * 16;
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(cell_row(a, 0, 0, y, 6 ^ 3), g[y]);
        EXPECT_EQ(cell_row(a, 0, 0, y, 6), static_cast<uint8_t>(~g[y]));  // the rest stays
    }
    put(a, 'A', 0x80 | 3);  // twice: gone again
    EXPECT_EQ(count(a, 6), 128);

    Adapter b(AdapterKind::vga);
    b.set_mode(19);  // 256 colours: bit 7 is part of the colour
    put(b, 'A', 0x83);
    expect_cell(b, 0, 0, 'A', 0x83, 0);
}

TEST(Teletype, WritesAdvancesWrapsAndScrolls) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    for (char ch : std::string("AB\r\nC\bD\a")) call(a, 0x0E00 | static_cast<uint8_t>(ch), 12);
    expect_cell(a, 0, 0, 'A', 12, 0);
    expect_cell(a, 1, 0, 'B', 12, 0);
    expect_cell(a, 0, 1, 'D', 12, 0);  // BS stepped back over C; BEL draws nothing
    REGS cur = call(a, 0x0300);
    EXPECT_EQ(cur.h.dl, 1);
    EXPECT_EQ(cur.h.dh, 1);
    call(a, 0x0E08, 12);
    call(a, 0x0E08, 12);  // BS at column 0 stays there
    EXPECT_EQ(call(a, 0x0300).h.dl, 0);

    gotoxy(a, 79, 5);  // the last column wraps to the next row
    call(a, 0x0E00 | 'W', 12);
    cur = call(a, 0x0300);
    EXPECT_EQ(cur.h.dl, 0);
    EXPECT_EQ(cur.h.dh, 6);

    gotoxy(a, 79, 29);  // the last cell scrolls the screen up one row
    call(a, 0x0E00 | 'Z', 13);
    cur = call(a, 0x0300);
    EXPECT_EQ(cur.h.dl, 0);
    EXPECT_EQ(cur.h.dh, 29);
    expect_cell(a, 0, 0, 'D', 12, 0);   // row 1 moved to row 0
    expect_cell(a, 79, 4, 'W', 12, 0);  // row 5 to row 4
    expect_cell(a, 79, 28, 'Z', 13, 0);
    for (int y = 464; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(a.pixel(x, y), 0);  // a fresh bottom row

    gotoxy(a, 3, 29);  // LF on the bottom row scrolls too
    call(a, 0x0E0A);
    EXPECT_EQ(call(a, 0x0300).h.dh, 29);
    expect_cell(a, 79, 27, 'Z', 13, 0);
}

TEST(Bios, CursorAndVideoState) {
    Adapter a(AdapterKind::vga);
    REGS st = call(a, 0x0F00);  // the start text mode
    EXPECT_EQ(st.h.al, 3);
    EXPECT_EQ(st.h.ah, 80);
    EXPECT_EQ(st.h.bh, 0);
    const int modes[][2] = {{18, 80}, {16, 80}, {14, 80}, {13, 40}, {19, 40}, {4, 40}};
    for (const auto& m : modes) {
        a.set_mode(m[0]);
        st = call(a, 0x0F00);
        EXPECT_EQ(st.h.al, m[0]);
        EXPECT_EQ(st.h.ah, m[1]);
    }
    a.set_mode(18);
    call(a, 0x0100, 0, 0x0007);  // cursor shape
    call(a, 0x0200, 0, 0, 0x0B0C);
    REGS cur = call(a, 0x0300);
    EXPECT_EQ(cur.h.dh, 11);
    EXPECT_EQ(cur.h.dl, 12);
    EXPECT_EQ(cur.x.cx, 0x0007);
    EXPECT_EQ(a.gettextposition().row, 12);
    EXPECT_EQ(a.gettextposition().col, 13);
    a.settextposition(17, 4);
    cur = call(a, 0x0300);
    EXPECT_EQ(cur.h.dh, 16);
    EXPECT_EQ(cur.h.dl, 3);
    a.settextposition(99, 0);  // clamped to the screen
    EXPECT_EQ(a.gettextposition().row, 30);
    EXPECT_EQ(a.gettextposition().col, 1);
    // Mode set through the BIOS: refused modes leave the mode in force.
    call(a, 0x0013);
    EXPECT_EQ(a.mode().number, 19);
    call(a, 0x0042);
    EXPECT_EQ(a.mode().number, 19);
}

TEST(Console, WritesAtTheCursorCopiesToStderrAndClears) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    gotoxy(a, 10, 2);
    support::capture_stderr();
    a.console_write("Hi\nX", 4);
    EXPECT_EQ(support::captured_stderr(), "Hi\nX");
    expect_cell(a, 10, 2, 'H', 7, 0);
    expect_cell(a, 11, 2, 'i', 7, 0);
    expect_cell(a, 0, 3, 'X', 7, 0);  // LF also returned the carriage
    a.console_clear();
    EXPECT_EQ(count(a, 0), 640 * 480);
    EXPECT_EQ(call(a, 0x0300).x.dx, 0);
}

TEST(Bios, InterruptTenReachesTheProcessAdapter) {
    ASSERT_NE(pc::_setvideomode(pc::_ERESCOLOR), 0);
    REGS in{}, out{};
    in.h.ah = 0x0F;
    pc::int86(0x10, &in, &out);
    EXPECT_EQ(out.h.al, 16);
    EXPECT_EQ(out.h.ah, 80);
    pc::_setvideomode(pc::_DEFAULTMODE);
    pc::int86(0x10, &in, &out);
    EXPECT_EQ(out.h.al, 3);
}

}  // namespace

namespace {

// Function 08h: the character at the cursor and its attribute, as the text
// layer has it, or as the pixels read where other pixel work intervened.
TEST(Bios, ReadsTheCharacterAndAttributeAtTheCursor) {
    struct Case {
        const char* name;
        int mode;
        std::function<void(Adapter&)> draw;  // at cell (5, 3), the cursor there
        uint16_t ax;
    };
    const Case cases[] = {
        {"a letter in the text mode", 3, [](Adapter& a) { put(a, 'Q', 0x1E); }, 0x1E00 | 'Q'},
        // A cell all in one colour reads as the full block, in that colour
        // over that colour.
        {"a blank on blue", 3, [](Adapter& a) { put(a, ' ', 0x17); }, 0x11DB},
        {"a blank on black", 3, [](Adapter& a) { put(a, ' ', 0x07); }, 0x0020},
        {"a letter in the graphics mode", 18, [](Adapter& a) { put(a, 'q', 0x0B); }, 0x0B00 | 'q'},
        {"a letter a frame crosses", 18,
         [](Adapter& a) {
             put(a, 'q', 0x0E);
             a.setcolor(11);
             a.rectangle(pc::_GBORDER, 38, 48, 60, 62);
         },
         0x0E00 | 'q'},
        {"a letter XORed away: read from the pixels, no attribute", 18,
         [](Adapter& a) {
             put(a, 'A', 0x0E);
             put(a, 'A', 0x80 | 0x0E);
         },
         0x0000 | ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a(AdapterKind::vga);
        a.set_mode(c.mode);
        gotoxy(a, 5, 3);
        c.draw(a);
        EXPECT_EQ(call(a, 0x0800).x.ax, c.ax);
    }
}

}  // namespace
