// SPDX-License-Identifier: MIT
// Modes offered by each adapter kind, and what the pixel values show through
// the palette registers and the DAC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "pc/graph.h"
#include "video_test_util.h"

namespace {

using pc::REGS;
using pc::SREGS;
using pc::video::Adapter;
using pc::video::AdapterKind;
using videotest::call;


// Checks which video modes an adapter accepts and which colours its pixel values show. A pixel
// holds an index, the index goes through a palette register to a DAC entry, and that entry's three
// 6-bit intensities become one 0xRRGGBB value. The mode tests compare the returned row count and
// the frame size, while the palette tests change a stage of this path and read the result through
// rgb(). Each test builds its own adapters, but the environment test changes a variable of the
// whole process and has to put it back.
struct ModeCase {
    AdapterKind kind;
    short mode;
    short rows;  // 0: refused
    int width, height;
};

const ModeCase kModes[] = {
    {AdapterKind::vga, 18, 30, 640, 480}, {AdapterKind::vga, 16, 25, 640, 350},
    {AdapterKind::vga, 14, 25, 640, 200}, {AdapterKind::vga, 13, 25, 320, 200},
    {AdapterKind::vga, 19, 25, 320, 200}, {AdapterKind::vga, 4, 25, 320, 200},
    {AdapterKind::vga, -1, 25, 640, 400}, {AdapterKind::vga, 3, 0, 0, 0},
    {AdapterKind::vga, 12, 0, 0, 0},      {AdapterKind::vga, 0, 0, 0, 0},
    {AdapterKind::vga, 17, 0, 0, 0},      {AdapterKind::vga, -2, 0, 0, 0},
    {AdapterKind::ega, 18, 0, 0, 0},      {AdapterKind::ega, 19, 0, 0, 0},
    {AdapterKind::ega, 16, 25, 640, 350}, {AdapterKind::ega, 14, 25, 640, 200},
    {AdapterKind::ega, 13, 25, 320, 200}, {AdapterKind::ega, 4, 25, 320, 200},
    {AdapterKind::ega, -1, 25, 640, 400}, {AdapterKind::cga, 4, 25, 320, 200},
    {AdapterKind::cga, 18, 0, 0, 0},      {AdapterKind::cga, 16, 0, 0, 0},
    {AdapterKind::cga, 14, 0, 0, 0},      {AdapterKind::cga, 13, 0, 0, 0},
    {AdapterKind::cga, 19, 0, 0, 0},      {AdapterKind::cga, -1, 25, 640, 400},
    {AdapterKind::none, 18, 0, 0, 0},     {AdapterKind::none, 16, 0, 0, 0},
    {AdapterKind::none, 4, 0, 0, 0},      {AdapterKind::none, -1, 25, 640, 400},
};

TEST(VideoMode, EachAdapterKindOffersItsModes) {
    for (const auto& c : kModes) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.kind)) + " mode " + std::to_string(c.mode));
        Adapter a(c.kind);
        ASSERT_EQ(a.mode().number, 3);  // every adapter starts in the text mode
        // Leaves a mark that tells the outcomes apart: an accepted mode wipes it, a refused one
        // keeps it. The corners are inclusive, so pixel (9, 9) belongs to the square.
        a.fill(0, 0, 9, 9, 5);
        EXPECT_EQ(a.setvideomode(c.mode), c.rows);
        // Mode -1 comes through this branch too: it gives 25 rows at 640 x 400 for each kind, even
        // AdapterKind::none, and clears the mark.
        if (c.rows) {
            EXPECT_EQ(a.frame().width, c.width);
            EXPECT_EQ(a.frame().height, c.height);
            EXPECT_EQ(videotest::count(a, 0), c.width * c.height);  // a cleared screen
        } else {
            EXPECT_EQ(a.mode().number, 3);  // refused: nothing changes
            EXPECT_EQ(a.pixel(9, 9), 5);
        }
    }
}

TEST(VideoMode, AdapterKindComesFromTheEnvironment) {
    const char* saved = std::getenv("DIRASSIST_ADAPTER");
    // Copies the text, because the pointer from getenv may no longer be valid once setenv or
    // unsetenv runs.
    std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
    // Covers an upper-case name, an unknown name and an unset variable; the last two give vga.
    const std::pair<const char*, AdapterKind> cases[] = {
        {"vga", AdapterKind::vga},   {"ega", AdapterKind::ega},   {"CGA", AdapterKind::cga},
        {"none", AdapterKind::none}, {"super", AdapterKind::vga}, {nullptr, AdapterKind::vga},
    };
    for (const auto& [value, kind] : cases) {
        if (value)
            setenv("DIRASSIST_ADAPTER", value, 1);
        else
            unsetenv("DIRASSIST_ADAPTER");
        // The default constructor picks the kind, so the adapter must be built after the variable
        // is set. EXPECT rather than ASSERT lets a failed case still reach the restore below.
        EXPECT_EQ(Adapter().kind(), kind) << (value ? value : "(unset)");
    }
    if (keep)
        setenv("DIRASSIST_ADAPTER", keep->c_str(), 1);
    else
        unsetenv("DIRASSIST_ADAPTER");
}

TEST(Palette, DefaultColoursOfEveryMode) {
    const uint32_t classic[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // Mode 4 is left out because it has only four colours of its own, checked further down.
    for (int mode : {3, 18, 16, 14, 13, 19}) {
        Adapter a(AdapterKind::vga);
        // set_mode accepts the text mode 3, which setvideomode refuses in the table above.
        a.set_mode(mode);
        auto rgb = a.rgb();
        for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb[i], classic[i]) << "mode " << mode << " index " << i;
    }
    Adapter a(AdapterKind::vga);
    a.set_mode(19);
    EXPECT_EQ(a.rgb()[16], 0x000000u);  // the grey ramp
    EXPECT_EQ(a.rgb()[31], 0xFFFFFFu);
    a.set_mode(4);
    EXPECT_EQ(a.rgb()[1], 0x55FFFFu);
    EXPECT_EQ(a.rgb()[2], 0xFF55FFu);
    EXPECT_EQ(a.rgb()[3], 0xFFFFFFu);
}

TEST(Palette, RemapChangesWhatAnIndexShowsWithoutTouchingPixels) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    a.fill(0, 0, 99, 99, 14);
    // One byte per pixel, so the copy is 307200 bytes.
    const std::vector<uint8_t> before(a.pixels(), a.pixels() + 640 * 480);
    // red 63, green 0, blue 32
    EXPECT_EQ(a.remappalette(14, 0x20003F), 0x153F3F);  // the previous value: yellow
    // Red is the low byte and blue the high one. A 6-bit value v widens to v * 4 + v / 16, so 63
    // gives 0xFF and 32 gives 128 + 2 = 0x82.
    EXPECT_EQ(a.rgb()[14], 0xFF0082u);
    EXPECT_EQ(a.frame().rgb[14], 0xFF0082u);
    EXPECT_EQ(a.remappalette(14, 0x20003F), 0x20003F);
    EXPECT_EQ(std::vector<uint8_t>(a.pixels(), a.pixels() + 640 * 480), before);
    EXPECT_EQ(a.remappalette(13, 0xFFFFFFFF), 0x3F153F);  // bits beyond the intensities are dropped
    EXPECT_EQ(a.rgb()[13], 0xFFFFFFu);
    // Mode 18 has indices 0 to 15; one outside them returns -1 instead of a previous colour.
    EXPECT_EQ(a.remappalette(16, 0), -1);
    EXPECT_EQ(a.remappalette(-1, 0), -1);

    a.set_mode(18);  // a mode set loads the default palette again
    EXPECT_EQ(a.rgb()[14], 0xFFFF55u);

    a.set_mode(19);
    EXPECT_GE(a.remappalette(200, 0x3F0000), 0);
    EXPECT_EQ(a.rgb()[200], 0x0000FFu);
    a.set_mode(4);
    // The limit follows the mode: 200 was valid in mode 19, but here the last index is 3.
    EXPECT_EQ(a.remappalette(4, 0), -1);
    EXPECT_NE(a.remappalette(3, 0x3F), -1);
    EXPECT_EQ(a.rgb()[3], 0xFF0000u);
}

TEST(Palette, BackgroundColourRedefinesIndexZero) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    // Takes the same packing as remappalette and returns the previous background. 0x2A is red 42,
    // which widens to 168 + 2 = 0xAA.
    EXPECT_EQ(a.setbkcolor(0x00002A), 0);
    EXPECT_EQ(a.rgb()[0], 0xAA0000u);
    EXPECT_EQ(a.getbkcolor(), 0x00002A);
    EXPECT_EQ(a.setbkcolor(0), 0x00002A);
    EXPECT_EQ(a.rgb()[0], 0x000000u);
    EXPECT_EQ(videotest::count(a, 0), 640 * 480);  // only the look changed
}

TEST(Palette, BiosPaletteRegisterAndDac) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    // BL is the register and BH the DAC entry it selects, so 0x010E points register 14 at entry 1,
    // blue.
    call(a, 0x1000, 0x010E);  // register 14 shows entry 1
    EXPECT_EQ(a.rgb()[14], 0x0000AAu);
    EXPECT_EQ(call(a, 0x1007, 0x000E).h.bh, 1);
    call(a, 0x1000, 0x3F0E);
    EXPECT_EQ(a.rgb()[14], 0xFFFFFFu);

    // A configured background put back at the end: background colour 0, then
    // register 0 to entry 0.
    a.remappalette(0, 0x2A);
    EXPECT_EQ(a.rgb()[0], 0xAA0000u);
    a.setbkcolor(0);
    call(a, 0x1000, 0x0000);
    EXPECT_EQ(a.rgb()[0], 0x000000u);

    // BX names the entry, DH holds red, CH green and CL blue: 0x3F00 and 0x2010 give 63, 32 and
    // 16.
    call(a, 0x1010, 0x0005, 0x2010, 0x3F00);  // DAC entry 5: red 63, green 32, blue 16
    REGS d = call(a, 0x1015, 0x0005);
    EXPECT_EQ(d.h.dh, 63);
    EXPECT_EQ(d.h.ch, 32);
    EXPECT_EQ(d.h.cl, 16);
    EXPECT_EQ(a.rgb()[5], 0xFF8241u);  // index 5 shows entry 5
}

}  // namespace
