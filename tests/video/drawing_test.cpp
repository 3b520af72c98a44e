// SPDX-License-Identifier: MIT
// Rectangles, viewports and clears, read from the framebuffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include <cstring>
#include <random>
#include <vector>

#include "hooks.h"
#include "pc/graph.h"
#include "video/font.h"
#include "video_test_util.h"

namespace {

using pc::video::Adapter;
using pc::video::AdapterKind;
using videotest::Box;
using videotest::count;

// One rectangle call and what it must leave behind. The corners are relative to the viewport's
// origin, while box is in screen pixels. Cases that draw nothing expect a default Box.
struct RectCase {
    const char* name;
    Box viewport;
    short control;
    short x1, y1, x2, y2;
    // An outline counts each corner once: corners (10, 20) and (30, 40) span 21 by 21 pixels, so
    // the border is 4 * 21 - 4 = 80 and the filled form 21 * 21 = 441.
    int pixels;  // of the drawing colour
    Box box;
};

// Clipping drops the edges that fall outside and draws no new edge along the cut. In "viewport
// cuts two edges off" the frame runs from (150, 125) to (250, 175) on the screen, and the viewport
// ends at (199, 149): 50 pixels of the top edge and 25 of the left remain, sharing one corner,
// which makes 74.
const RectCase kRects[] = {
    {"outline", {0, 0, 639, 479}, pc::_GBORDER, 10, 20, 30, 40, 80, {10, 20, 30, 40}},
    {"outline, corners swapped", {0, 0, 639, 479}, pc::_GBORDER, 30, 40, 10, 20, 80, {10, 20, 30, 40}},
    {"filled", {0, 0, 639, 479}, pc::_GFILLINTERIOR, 10, 20, 30, 40, 441, {10, 20, 30, 40}},
    {"one pixel", {0, 0, 639, 479}, pc::_GFILLINTERIOR, 5, 5, 5, 5, 1, {5, 5, 5, 5}},
    {"outline of one line", {0, 0, 639, 479}, pc::_GBORDER, 0, 0, 9, 0, 10, {0, 0, 9, 0}},
    {"filled, cut at the top left", {0, 0, 639, 479}, pc::_GFILLINTERIOR, -5, -5, 4, 4, 25, {0, 0, 4, 4}},
    {"outline, cut at the bottom right", {0, 0, 639, 479}, pc::_GBORDER, 630, 470, 650, 490, 19, {630, 470, 639, 479}},
    {"message frame", {0, 0, 639, 479}, pc::_GBORDER, 158, 176, 472, 190, 2 * 315 + 2 * 15 - 4, {158, 176, 472, 190}},
    {"viewport moves the origin", {100, 100, 199, 149}, pc::_GBORDER, 0, 0, 99, 49, 296, {100, 100, 199, 149}},
    {"viewport clips", {100, 100, 199, 149}, pc::_GFILLINTERIOR, -10, -10, 20, 20, 441, {100, 100, 120, 120}},
    {"viewport cuts two edges off", {100, 100, 199, 149}, pc::_GBORDER, 50, 25, 150, 75, 74, {150, 125, 199, 149}},
    {"viewport off screen", {700, 500, 800, 600}, pc::_GFILLINTERIOR, 0, 0, 10, 10, 0, {}},
};

TEST(Rectangle, DrawsInclusiveEdgesInTheDrawingColourClipped) {
    for (const auto& c : kRects) {
        SCOPED_TRACE(c.name);
        Adapter a(AdapterKind::vga);
        ASSERT_TRUE(a.set_mode(18));
        a.setviewport(c.viewport.x1, c.viewport.y1, c.viewport.x2, c.viewport.y2);
        a.setcolor(11);
        // Non-zero is expected even for the viewport off screen: a rectangle clipped away entirely
        // still counts as accepted.
        EXPECT_NE(a.rectangle(c.control, c.x1, c.y1, c.x2, c.y2), 0);
        Box box;
        EXPECT_EQ(count(a, 11, &box), c.pixels);
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(count(a, 0), 640 * 480 - c.pixels);  // nothing else touched
    }
}

TEST(Rectangle, OutlineLeavesTheInteriorAndRedrawingInBackgroundRemovesIt) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    // A ground other than 0 tells an untouched interior from one that was painted in the
    // background colour.
    a.fill(0, 0, 639, 479, 14);
    a.setcolor(11);
    a.rectangle(pc::_GBORDER, 10, 20, 30, 40);
    EXPECT_EQ(a.pixel(11, 21), 14);
    EXPECT_EQ(a.pixel(29, 39), 14);
    EXPECT_EQ(a.pixel(10, 40), 11);
    a.setcolor(0);
    a.rectangle(pc::_GBORDER, 10, 20, 30, 40);
    EXPECT_EQ(count(a, 11), 0);
    // Redrawing in colour 0 writes index 0 and does not bring back the 14 that was under the
    // frame, so exactly the 80 border pixels read 0.
    EXPECT_EQ(count(a, 0), 80);
}

TEST(Rectangle, RefusedInTheTextModeAndForUnknownControls) {
    Adapter a(AdapterKind::vga);  // starts in the text mode
    a.setcolor(7);
    EXPECT_EQ(a.rectangle(pc::_GFILLINTERIOR, 0, 0, 10, 10), 0);
    EXPECT_EQ(count(a, 7), 0);
    a.set_mode(18);
    // Mode 18 can start with drawing colour 15, as the next test shows, so 7 is chosen again here.
    // Otherwise the count of 7 below could be zero even if the call had drawn.
    a.setcolor(7);
    EXPECT_EQ(a.rectangle(1, 0, 0, 10, 10), 0);
    EXPECT_EQ(count(a, 7), 0);
}

TEST(Rectangle, ColourIsMaskedToTheModesColours) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    // setcolor returns the colour it replaces, here 15, and keeps only the low four bits of the
    // new one: 0x1B becomes 0x0B, the 11 read back below.
    EXPECT_EQ(a.setcolor(0x1B), 15);  // the default is the highest index
    a.rectangle(pc::_GFILLINTERIOR, 0, 0, 0, 0);
    EXPECT_EQ(a.pixel(0, 0), 11);
}

struct ClearCase {
    const char* name;
    Box viewport;
    short area;
    int cleared;
    Box box;
};

// Sizes include both edges: columns 94 to 480 are 387 and rows 176 to 190 are 15. A viewport from
// -2 to 24 loses its two columns left of the screen and clears 25.
const ClearCase kClears[] = {
    {"viewport", {94, 176, 480, 190}, pc::_GVIEWPORT, 387 * 15, {94, 176, 480, 190}},
    {"viewport, corners swapped", {480, 190, 94, 176}, pc::_GVIEWPORT, 387 * 15, {94, 176, 480, 190}},
    {"viewport starting left of the screen", {-2, 0, 24, 14}, pc::_GVIEWPORT, 25 * 15, {0, 0, 24, 14}},
    {"three pixel columns", {94, 176, 96, 190}, pc::_GVIEWPORT, 3 * 15, {94, 176, 96, 190}},
    {"viewport off screen", {700, 500, 800, 600}, pc::_GVIEWPORT, 0, {}},
    {"whole screen despite a viewport", {94, 176, 480, 190}, pc::_GCLEARSCREEN, 640 * 480, {0, 0, 639, 479}},
    {"unknown area", {0, 0, 639, 479}, 7, 0, {}},
};

TEST(ClearScreen, FillsTheAreaWithIndexZeroWhateverTheColours) {
    for (const auto& c : kClears) {
        SCOPED_TRACE(c.name);
        Adapter a(AdapterKind::vga);
        a.set_mode(18);
        // A fresh mode is already all zeros, so without this fill the count of index 0 would say
        // nothing about the clear.
        a.fill(0, 0, 639, 479, 9);
        a.setbkcolor(0x2A0015);  // redefines index 0, the clear still uses it
        a.setcolor(5);           // only the drawing colour; it does not colour the clear
        a.setviewport(c.viewport.x1, c.viewport.y1, c.viewport.x2, c.viewport.y2);
        a.clearscreen(c.area);
        Box box;
        EXPECT_EQ(count(a, 0, &box), c.cleared);
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(count(a, 9), 640 * 480 - c.cleared);
    }
}

// A fresh mode's screen is known to be blank, and a clear of a blank screen
// writes nothing: after any drawing, every clear still clears.
TEST(ClearScreen, ClearsWhatEveryKindOfDrawingLeft) {
    // A way of leaving pixels on the screen, with the mode it runs in. Each draw must leave at
    // least one pixel that is not index 0, which the loop below asserts before it clears.
    struct Drawing {
        const char* name;
        int mode;
        std::function<void(Adapter&)> draw;
    };
    const Drawing drawings[] = {
        {"filled rectangle", 18, [](Adapter& a) { a.setcolor(11); a.rectangle(pc::_GFILLINTERIOR, 5, 5, 20, 20); }},
        {"outline", 18, [](Adapter& a) { a.setcolor(3); a.rectangle(pc::_GBORDER, 0, 0, 639, 479); }},
        {"characters", 18, [](Adapter& a) { a.write_char('A', 0x0E, 0, 30); }},
        {"text-mode characters", 3, [](Adapter& a) { a.write_char('#', 0x1F, 0, 2000); }},
        {"teletype that scrolls", 3,
         [](Adapter& a) {
             // Mode 3 has 25 rows (2000 cells in 80 columns), so 30 line feeds must scroll. An x
             // follows each one, so text is left on the screen after the last scroll.
             for (int i = 0; i < 30; ++i) a.teletype('\n', 7), a.teletype('x', 7);
         }},
        {"console text", 3, [](Adapter& a) { a.console_write("dir\r\n", 5); }},
    };
    struct Clear {
        const char* name;
        std::function<void(Adapter&)> clear;
    };
    const Clear clears[] = {
        {"the same mode set again", [](Adapter& a) { a.set_mode(a.mode().number); }},
        {"_clearscreen", [](Adapter& a) { a.clearscreen(pc::_GCLEARSCREEN); }},
        {"console clear", [](Adapter& a) { a.console_clear(); }},
    };
    // Every drawing is paired with every way to clear, on a new adapter each time, so that no pair
    // inherits what another left.
    for (const Drawing& d : drawings)
        for (const Clear& c : clears) {
            SCOPED_TRACE(std::string(d.name) + ", then " + c.name);
            Adapter a(AdapterKind::vga);
            ASSERT_TRUE(a.set_mode(d.mode));
            // This leaves the adapter in the state where a clear may be skipped. A drawing
            // operation that failed to end that state would make the second clear do nothing.
            c.clear(a);  // of the blank screen: nothing to do
            d.draw(a);
            ASSERT_LT(count(a, 0), a.width() * a.height());
            // Taken while the drawing is still there: if the two adapters shared one buffer, the
            // clear of a would blank the copy too.
            const Adapter copy = a;
            c.clear(a);
            EXPECT_EQ(count(a, 0), a.width() * a.height());
            EXPECT_LT(count(copy, 0), copy.width() * copy.height()) << "the copy keeps its own pixels";
        }
}

// The framebuffer's memory reads as zero, and a write just past its end, or
// before the page it starts in, faults instead of landing in other memory.
TEST(FramebufferMemory, ZeroAndFencedAtBothEnds) {
    // The threadsafe style runs the test program again for each death test instead of only
    // forking, so the code up to the faulting write is executed again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::size_t size : {std::size_t{640 * 400}, std::size_t{640 * 480}, std::size_t{320 * 200}}) {
        SCOPED_TRACE(size);
        pc::video::ZeroedAllocator<uint8_t> alloc;
        uint8_t* p = alloc.allocate(size);
        EXPECT_EQ(std::count(p, p + size, 0), static_cast<long>(size));
        p[0] = p[size - 1] = 1;
        // The volatile access keeps the compiler from dropping a store whose only effect is the
        // fault. The empty pattern accepts whatever the dying process prints.
        EXPECT_DEATH(static_cast<volatile uint8_t*>(p)[size] = 1, "");
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        // The block has to end at a page boundary for p[size] to fault, so it may start inside a
        // page. With 4096-byte pages, 64000 bytes start 1536 bytes into one; stepping back 1536 +
        // 1 reaches the last byte of the page before.
        volatile uint8_t* before = p - reinterpret_cast<std::uintptr_t>(p) % page - 1;
        EXPECT_DEATH(*before = 1, "");
        alloc.deallocate(p, size);
    }
}

TEST(GraphicsLibrary, FreeFunctionsDrawIntoTheFrameTheDisplayShows) {
    ASSERT_EQ(pc::_setvideomode(pc::_VRES16COLOR), 30);
    pc::_setcolor(11);
    pc::_setviewport(10, 10, 19, 19);
    // The request reaches to 100, but the viewport from 10 to 19 cuts it to 10 by 10, hence the
    // 100 lit pixels. Pixel (20, 20) is the first one diagonally outside.
    pc::_rectangle(pc::_GFILLINTERIOR, 0, 0, 100, 100);
    pc::_setviewport(0, 0, 639, 479);
    pc::hooks::Frame f = pc::hooks::frame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    int lit = 0;
    for (int i = 0; i < f.width * f.height; ++i) lit += f.pixels[i] == 11;
    EXPECT_EQ(lit, 100);
    EXPECT_EQ(f.pixels[10 * 640 + 10], 11);
    EXPECT_EQ(f.pixels[20 * 640 + 20], 0);
    pc::_clearscreen(pc::_GCLEARSCREEN);
    // The frame is fetched again rather than read through f, which was taken before the clear.
    EXPECT_EQ(pc::hooks::frame().pixels[10 * 640 + 10], 0);
    // The free functions share one adapter for the whole process, so the mode is put back for the
    // tests that follow.
    pc::_setvideomode(pc::_DEFAULTMODE);
}

// The screen drawn one pixel at a time, as the adapter's operations are
// described: what the adapter shows must never differ from it, whatever the
// order of fills, glyphs, XOR glyphs, scrolls, mode sets and reads.
struct PlainScreen {
    // All sizes are zero until mode() is called, so it has to come before any drawing.
    int w = 0, h = 0, cell_h = 0, cols = 0, rows = 0;
    std::vector<uint8_t> px;
    // Pixels survive only when no clear is asked for and the pixel count is unchanged. The first
    // call finds px empty and so always starts a blank screen.
    void mode(const pc::video::ModeInfo& m, bool clear) {
        const bool keep = !clear && px.size() == static_cast<size_t>(m.width) * m.height;
        w = m.width;
        h = m.height;
        cell_h = m.cell_height;
        cols = m.cols;
        rows = m.rows;
        if (!keep) px.assign(static_cast<size_t>(w) * h, 0);
    }
    // Corners may come in either order and are inclusive. Clipping is done by the loop bounds, so
    // a rectangle wholly off the screen gives an empty loop.
    void fill(int x1, int y1, int x2, int y2, uint8_t v) {
        for (int y = std::max(0, std::min(y1, y2)); y <= std::min(h - 1, std::max(y1, y2)); ++y)
            for (int x = std::max(0, std::min(x1, x2)); x <= std::min(w - 1, std::max(x1, x2)); ++x)
                px[static_cast<size_t>(y) * w + x] = v;
    }
    // Draws one 8-pixel-wide cell. Normally every pixel of it is written, in fg or bg; with xor_fg
    // only the glyph's set pixels change, and bg is ignored. Cells outside the screen are dropped.
    void glyph(int col, int row, uint8_t ch, uint8_t fg, uint8_t bg, bool xor_fg) {
        if (col < 0 || row < 0 || col >= cols || row >= rows) return;
        const uint8_t* g = pc::video::glyph_table(cell_h) + ch * cell_h;
        for (int y = 0; y < cell_h; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t& p = px[static_cast<size_t>(row * cell_h + y) * w + col * 8 + x];
                // The leftmost pixel is the top bit of the glyph's byte.
                const bool on = g[y] & (0x80 >> x);
                if (xor_fg) p = on ? p ^ fg : p;
                else p = on ? fg : bg;
            }
    }
    // Moves everything up by one text row, 640 * 16 = 10240 bytes in mode 18, and blanks the last
    // one. The two ranges overlap, hence memmove.
    void scroll() {
        const size_t cell = static_cast<size_t>(w) * cell_h;
        std::memmove(px.data(), px.data() + cell, px.size() - cell);
        std::memset(px.data() + px.size() - cell, 0, cell);
    }
};

TEST(Cells, FillsGlyphsScrollsAndReadsInAnyOrderShowWhatDrawingEachAtOnceShows) {
    // Few glyphs, so that a cell is often written again with what it shows:
    // blank, full block, two letters, a shade, and NUL.
    const uint8_t glyphs[] = {' ', 0xDB, 'A', 'B', 0xB1, 0};
    for (int mode : {18, 3, 16, 19, 13}) {
        SCOPED_TRACE(mode);
        Adapter a(AdapterKind::vga);
        PlainScreen s;
        ASSERT_TRUE(a.set_mode(mode));
        s.mode(a.mode(), true);
        // Seeded with the mode, so a failure comes back at the same step on every run.
        std::mt19937 rnd(static_cast<unsigned>(mode));
        // Gives 0 to n - 1; n must be positive.
        auto any = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 3000; ++step) {
            const int cw = s.cols * 8, ch = s.rows * s.cell_h;
            const uint8_t colour = static_cast<uint8_t>(any(3));  // few colours: repeats
            // Of ten equally likely draws, three are fills, four are glyphs, and one each goes to
            // a pixel read, to a scroll or mode set, and to a full comparison.
            switch (any(10)) {
            case 0:
            case 1:
            case 2: {  // a fill, on cell edges or cutting cells
                int x1 = any(cw), y1 = any(ch), x2 = x1 + any(100), y2 = y1 + any(60);
                // Half of the fills are widened to whole cells. In mode 18, x from 13 to 50
                // becomes 8 to 55, and y from 20 to 70 becomes 16 to 79. The far edge may still
                // pass the screen's end, which tests clipping too.
                if (any(2)) {
                    x1 -= x1 % 8;
                    y1 -= y1 % s.cell_h;
                    x2 = x2 - x2 % 8 + 7;
                    y2 = y2 - y2 % s.cell_h + s.cell_h - 1;
                }
                a.fill(x1, y1, x2, y2, colour);
                s.fill(x1, y1, x2, y2, colour);
                break;
            }
            case 3:
            case 4:
            case 5:
            case 6: {  // glyphs, a run of them now and then, XOR in the 16-colour modes
                const int col = any(s.cols), row = any(s.rows), count = any(4) ? 1 : 1 + any(30);
                const uint8_t g = glyphs[any(sizeof glyphs)], fg = static_cast<uint8_t>(any(3)), bg = colour;
                // Bit 7 means XOR only in the 16-colour graphics modes; in mode 19 it is part of
                // the colour, and in text modes it belongs to the attribute.
                const bool x = a.mode().colours == 16 && !a.mode().text && any(5) == 0;
                a.set_cursor(0, col, row);
                const uint8_t attr = a.mode().text ? static_cast<uint8_t>(bg << 4 | fg)
                                                   : static_cast<uint8_t>(fg | (x ? 0x80 : 0));
                a.write_char(g, attr, 0, count);
                // Graphics modes draw glyphs over index 0; only a text attribute carries a
                // background.
                const uint8_t shown_bg = a.mode().text ? bg : 0;
                // A run continues on the next row and ends at the last cell: with 80 columns,
                // position 79 is followed by column 0 of row 1.
                for (int i = 0, pos = row * s.cols + col; i < count && pos < s.cols * s.rows; ++i, ++pos)
                    s.glyph(pos % s.cols, pos / s.cols, g, fg, shown_bg, x);
                break;
            }
            case 7: {  // one pixel read between the changes
                const int x = any(s.w), y = any(s.h);
                ASSERT_EQ(a.pixel(x, y), s.px[static_cast<size_t>(y) * s.w + x]) << "step " << step;
                break;
            }
            case 8:
                // Scrolls come about once in 80 steps and mode sets more rarely still, so that
                // plenty of drawing builds up between them.
                if (any(8) == 0) {
                    a.scroll_up();
                    s.scroll();
                } else if (any(20) == 0) {
                    const bool clear = any(2);
                    // With clear false the picture must survive the mode set, so both sides get
                    // the same flag.
                    a.set_mode(mode, clear);
                    s.mode(a.mode(), clear);
                }
                break;
            default:
                if (any(4) == 0) {  // the whole screen compared, which reads every pixel
                    ASSERT_EQ(std::memcmp(a.pixels(), s.px.data(), s.px.size()), 0) << "step " << step;
                }
                break;
            }
        }
        // Checks the changes made since the last comparison inside the loop.
        ASSERT_EQ(std::memcmp(a.pixels(), s.px.data(), s.px.size()), 0);
    }
}

}  // namespace
