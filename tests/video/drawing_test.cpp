// Rectangles, viewports and clears, read from the framebuffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "hooks.h"
#include "pc/graph.h"
#include "video_test_util.h"

namespace {

using pc::video::Adapter;
using pc::video::AdapterKind;
using videotest::Box;
using videotest::count;

struct RectCase {
    const char* name;
    Box viewport;
    short control;
    short x1, y1, x2, y2;
    int pixels;  // of the drawing colour
    Box box;
};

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
    a.fill(0, 0, 639, 479, 14);
    a.setcolor(11);
    a.rectangle(pc::_GBORDER, 10, 20, 30, 40);
    EXPECT_EQ(a.pixel(11, 21), 14);
    EXPECT_EQ(a.pixel(29, 39), 14);
    EXPECT_EQ(a.pixel(10, 40), 11);
    a.setcolor(0);
    a.rectangle(pc::_GBORDER, 10, 20, 30, 40);
    EXPECT_EQ(count(a, 11), 0);
    EXPECT_EQ(count(a, 0), 80);
}

TEST(Rectangle, RefusedInTheTextModeAndForUnknownControls) {
    Adapter a(AdapterKind::vga);  // starts in the text mode
    a.setcolor(7);
    EXPECT_EQ(a.rectangle(pc::_GFILLINTERIOR, 0, 0, 10, 10), 0);
    EXPECT_EQ(count(a, 7), 0);
    a.set_mode(18);
    a.setcolor(7);
    EXPECT_EQ(a.rectangle(1, 0, 0, 10, 10), 0);
    EXPECT_EQ(count(a, 7), 0);
}

TEST(Rectangle, ColourIsMaskedToTheModesColours) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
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
    for (const Drawing& d : drawings)
        for (const Clear& c : clears) {
            SCOPED_TRACE(std::string(d.name) + ", then " + c.name);
            Adapter a(AdapterKind::vga);
            ASSERT_TRUE(a.set_mode(d.mode));
            c.clear(a);  // of the blank screen: nothing to do
            d.draw(a);
            ASSERT_LT(count(a, 0), a.width() * a.height());
            const Adapter copy = a;
            c.clear(a);
            EXPECT_EQ(count(a, 0), a.width() * a.height());
            EXPECT_LT(count(copy, 0), copy.width() * copy.height()) << "the copy keeps its own pixels";
        }
}

// The framebuffer's memory reads as zero, and a write just past its end, or
// before the page it starts in, faults instead of landing in other memory.
TEST(FramebufferMemory, ZeroAndFencedAtBothEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::size_t size : {std::size_t{640 * 400}, std::size_t{640 * 480}, std::size_t{320 * 200}}) {
        SCOPED_TRACE(size);
        pc::video::ZeroedAllocator<uint8_t> alloc;
        uint8_t* p = alloc.allocate(size);
        EXPECT_EQ(std::count(p, p + size, 0), static_cast<long>(size));
        p[0] = p[size - 1] = 1;
        EXPECT_DEATH(static_cast<volatile uint8_t*>(p)[size] = 1, "");
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        volatile uint8_t* before = p - reinterpret_cast<std::uintptr_t>(p) % page - 1;
        EXPECT_DEATH(*before = 1, "");
        alloc.deallocate(p, size);
    }
}

TEST(GraphicsLibrary, FreeFunctionsDrawIntoTheFrameTheDisplayShows) {
    ASSERT_EQ(pc::_setvideomode(pc::_VRES16COLOR), 30);
    pc::_setcolor(11);
    pc::_setviewport(10, 10, 19, 19);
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
    EXPECT_EQ(pc::hooks::frame().pixels[10 * 640 + 10], 0);
    pc::_setvideomode(pc::_DEFAULTMODE);
}

}  // namespace
