// SPDX-License-Identifier: MIT
// The screen read back as text, the cursor overlay, and the dump files.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hooks.h"
#include "pc/graph.h"
#include "video/dump.h"
#include "video/screentext.h"
#include "video_test_util.h"
#include "support/capture.h"
#include "support/tempdir.h"

namespace {

using pc::REGS;
using pc::SREGS;
using pc::video::Adapter;
using pc::video::AdapterKind;
using pc::video::read_text;
using pc::video::screen_text;
using pc::video::text_matches;

// Text through the BIOS as the program writes it: cursor, write, next cell.
void write_at(Adapter& a, int row, int col, const std::string& text, uint8_t colour) {
    a.settextposition(static_cast<short>(row), static_cast<short>(col));
    for (unsigned char ch : text) {
        REGS in{}, out{};
        // Function 09h draws the character but leaves the cursor where it is, so the loop moves it
        // on by hand after each one.
        in.h.ah = 0x09;
        in.h.al = ch;
        in.h.bl = colour;
        in.x.cx = 1;
        SREGS seg;
        a.int10(in, out, seg);
        auto p = a.gettextposition();
        a.settextposition(p.row, static_cast<short>(p.col + 1));
    }
}

TEST(ScreenText, ReadsTextOfEveryModeInItsCells) {
    struct Case {
        int mode;
        int row, col;
        size_t lines;
    };
    // Rows and columns count from 1. The 11 characters end exactly in the last column in two
    // cases: 70 + 10 = 80 in mode 14, and 30 + 10 = 40 in mode 13, which has 40 columns. Rows 1
    // and 25 test the top and bottom edges.
    const Case cases[] = {{18, 3, 5, 30}, {16, 25, 1, 25}, {14, 10, 70, 25}, {13, 1, 30, 25}, {19, 2, 2, 25}, {4, 7, 3, 25},
                          {3, 25, 1, 25}};
    const std::string text = "Dir: C:\\A_B";
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Adapter a(AdapterKind::vga);
        a.set_mode(c.mode);
        // Colour 3 is the highest index mode 4 has, so the one value works in all the modes
        // listed.
        write_at(a, c.row, c.col, text, 3);
        auto lines = screen_text(a);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[c.row - 1], std::string(c.col - 1, ' ') + text);  // trailing blanks trimmed
        for (size_t r = 0; r < lines.size(); ++r)
            if (static_cast<int>(r) != c.row - 1) {
                EXPECT_EQ(lines[r], "") << "row " << r;
            }
        EXPECT_TRUE(text_matches(a, c.row, c.col, text));
        // Starts one cell to the left to show that an empty cell matches a space. Text in column 1
        // has no such cell, so its own first two letters are compared instead.
        EXPECT_TRUE(text_matches(a, c.row, c.col - 1 > 0 ? c.col - 1 : c.col, c.col > 1 ? " D" : "Di"));
    }
}

TEST(ScreenText, FrameLinesInAnotherColourNeitherConfirmNorContradict) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    const std::string msg = "Enter Function Code or ESC To Terminate";
    write_at(a, 12, 21, msg, 15);
    a.setcolor(11);
    a.rectangle(pc::_GBORDER, 158, 176, 472, 190);  // the frame around the message
    write_at(a, 17, 4, "MY_FILE.TXT  gjpq|", 14);
    a.rectangle(pc::_GBORDER, 22, 256, 168, 270);   // a highlight around a list item
    a.setcolor(7);
    a.rectangle(pc::_GBORDER, 0, 0, 639, 479);      // the outer border
    a.rectangle(pc::_GBORDER, 17, 244, 622, 444);   // a window border through rows 16 and 28
    auto lines = screen_text(a);
    EXPECT_EQ(lines[11], std::string(20, ' ') + msg);
    EXPECT_EQ(lines[16], "   MY_FILE.TXT  gjpq|");
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[15], "");
    std::string seen;
    EXPECT_TRUE(text_matches(a, 12, 21, msg, &seen)) << seen;
    // Columns 19 and 20 must read as blanks although the frame's left side, x 158, runs through
    // column 20.
    EXPECT_TRUE(text_matches(a, 12, 19, "  Enter ", &seen)) << seen;
    EXPECT_FALSE(text_matches(a, 12, 21, "Enter Function Code or ESC To Terminat!", &seen));
    // After a mismatch, seen holds what the screen shows, not the text asked for.
    EXPECT_EQ(seen, msg);
}

TEST(ScreenText, BlanksUnreadableCellsAndOtherCodePages) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    write_at(a, 1, 1, std::string("\xC9\xCD\xBB \xE0\xE1\xE3 \x01\x10\x1E \xB0\xDB\xFB\x7F", 16), 10);
    // The length is passed because the text contains a zero byte. The literal is split since b and
    // c are hex digits and would otherwise extend the escapes before them.
    write_at(a, 2, 1, std::string("a\x00" "b\xFF" "c", 5), 10);  // the blank glyphs read as blanks
    a.setcolor(12);
    // Row 3 starts at y 32. This 3 x 3 dot sits in the fifth cell and reads as a question mark;
    // the next call fills the seventh cell completely and reads as the full block.
    a.rectangle(pc::_GFILLINTERIOR, 8 * 4 + 2, 16 * 2 + 5, 8 * 4 + 4, 16 * 2 + 7);  // a dot: no glyph
    a.rectangle(pc::_GFILLINTERIOR, 8 * 6, 16 * 2, 8 * 6 + 7, 16 * 2 + 15);        // a solid cell
    auto lines = screen_text(a);
    EXPECT_EQ(lines[0], "╔═╗ αßπ ☺►▲ ░█√⌂");
    EXPECT_EQ(lines[1], "a b c");
    EXPECT_EQ(lines[2], "    ? █");
    // Unlike screen_text, read_text keeps trailing blanks, and its length counts cells, not bytes
    // of the result.
    EXPECT_EQ(read_text(a, 3, 1, 8), "    ? █ ");
    EXPECT_EQ(read_text(a, 3, 79, 5), "  ");  // stops at the end of the row
    EXPECT_EQ(read_text(a, 31, 1, 5), "");
    EXPECT_FALSE(text_matches(a, 0, 1, "x"));
}

TEST(ScreenText, TheDisplaysHookReadsTheProcessScreen) {
    pc::_setvideomode(pc::_VRES16COLOR);
    // Capture has to start before the write, because console_write sends the text to stderr as
    // well as to the screen.
    support::capture_stderr();
    pc::hooks::console_write("C:\\>", 4);
    EXPECT_EQ(support::captured_stderr(), "C:\\>");
    auto lines = pc::hooks::screen_text();
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0], "C:\\>");
    // This screen belongs to the whole process, so the mode is put back for tests that run later.
    pc::_setvideomode(pc::_DEFAULTMODE);
}

struct CursorCase {
    int mode;
    short shape;
    bool visible;
    int dy, h;  // scan lines within the cell
};

TEST(TextCursor, OverlayAtTheBiosCursorNeverInThePixels) {
    // The high byte of a shape is its first scan line, the low byte its last. 0x0607 is scaled
    // from an 8-line cell: 6 * 16 / 8 = 12 with 4 lines in mode 18, 6 * 14 / 8 = 10 with 4 lines
    // in mode 16. 0x0D0E is taken as it stands, and 0x001F is cut at the cell's end. A start after
    // the end (0x0700), a start below the cell (0x1112) and 0x2007 show nothing.
    const CursorCase cases[] = {
        {18, 0x0007, true, 0, 16},  {18, 0x0607, true, 12, 4},  {18, 0x0D0E, true, 13, 2},
        {18, 0x000F, true, 0, 16},  {18, 0x001F, true, 0, 16},  {18, 0x2007, false, 0, 0},
        {18, 0x0700, false, 0, 0},  {16, 0x0007, true, 0, 14},  {16, 0x0607, true, 10, 4},
        {13, 0x0607, true, 6, 2},   {3, 0x0607, true, 12, 4},   {18, 0x1112, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " shape " + std::to_string(c.shape));
        Adapter a(AdapterKind::vga);
        a.set_mode(c.mode);
        a.settextposition(3, 4);
        a.settextcolor(13);
        a.settextcursor(c.shape);
        EXPECT_FALSE(a.text_cursor().visible);  // off until switched on
        EXPECT_EQ(a.displaycursor(1), 0);
        auto tc = a.text_cursor();
        EXPECT_EQ(tc.visible, c.visible);
        if (c.visible) {
            const int ch = a.mode().cell_height;
            EXPECT_EQ(tc.x, 24);
            // Row 3 has two cells above it, so 0x0607 in mode 18 starts at 2 * 16 + 12 = 44.
            EXPECT_EQ(tc.y, 2 * ch + c.dy);
            EXPECT_EQ(tc.w, 8);
            EXPECT_EQ(tc.h, c.h);
            EXPECT_EQ(tc.color, 13);
        }
        EXPECT_EQ(videotest::count(a, 0), a.width() * a.height());  // nothing drawn
        // Returns the previous switch state, which is 1 even for shapes that show nothing.
        EXPECT_EQ(a.displaycursor(0), 1);
        EXPECT_FALSE(a.text_cursor().visible);
    }
}

TEST(TextCursor, ShapeIsKeptAndReturned) {
    Adapter a(AdapterKind::vga);
    EXPECT_EQ(a.gettextcursor(), 0x0607);
    EXPECT_EQ(a.settextcursor(0x0007), 0x0607);
    a.set_mode(18);
    EXPECT_EQ(a.gettextcursor(), 0x0007);  // a mode set keeps it
    EXPECT_EQ(a.settextcursor(0x0607), 0x0007);
}

class Dumps : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running without its directory.
    void SetUp() override { ASSERT_TRUE(tmp.made()); }
    // Must stay declared before dir, since members are initialised in declaration order and dir
    // takes its path from this one.
    const support::TempDir tmp{"video_dumps"};
    const std::string dir = tmp.path();
};

TEST_F(Dumps, PngHoldsThePaletteColoursAndPixelsTheIndices) {
    Adapter a(AdapterKind::vga);
    a.set_mode(18);
    a.fill(10, 20, 12, 20, 14);
    a.fill(639, 479, 639, 479, 1);
    a.remappalette(14, 0x20003F);
    std::string error;
    ASSERT_TRUE(pc::video::write_png(a, dir + "/s.png", &error)) << error;

    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, (dir + "/s.png").c_str())) << img.message;
    EXPECT_EQ(img.width, 640u);
    EXPECT_EQ(img.height, 480u);
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts to three bytes per pixel.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) << img.message;
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    };
    EXPECT_EQ(at(11, 20), 0xFF0082u);
    EXPECT_EQ(at(639, 479), 0x0000AAu);
    // Just right of the filled run, whose last column is 12.
    EXPECT_EQ(at(13, 20), 0x000000u);

    ASSERT_TRUE(pc::video::write_pixels(a, dir + "/s.raw", &error)) << error;
    std::ifstream in(dir + "/s.raw", std::ios::binary);
    std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The raw dump has no header: one index per byte, row by row, so (639, 479) is the last byte,
    // 307199. It keeps index 14 where the PNG shows the remapped colour.
    ASSERT_EQ(raw.size(), 640u * 480u);
    EXPECT_EQ(raw[20 * 640 + 12], 14);
    EXPECT_EQ(raw[479 * 640 + 639], 1);
    EXPECT_EQ(raw[20 * 640 + 13], 0);
}

TEST_F(Dumps, UnwritablePathsReportAnError) {
    Adapter a(AdapterKind::vga);
    // Both writers share one signature, so the same checks run on each. The directories do not
    // exist, and the error must name the path.
    for (auto write : {pc::video::write_png, pc::video::write_pixels}) {
        std::string error;
        EXPECT_FALSE(write(a, dir + "/no/such/dir/f", &error));
        EXPECT_NE(error.find("/no/such/dir/f"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(pc::hooks::write_pixels(dir + "/missing/f", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
