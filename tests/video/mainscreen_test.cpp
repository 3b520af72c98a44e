// A whole main screen drawn the way the program draws it (fills, window
// frames, labels through the video BIOS, framed messages, highlight boxes
// drawn and erased, areas erased to the background) and read back as text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hooks.h"
#include "pc/graph.h"
#include "pc/regs.h"
#include "video/adapter.h"
#include "video/screentext.h"

namespace {

using namespace pc;

void bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    int86(0x10, &r, &r);
}

// Character by character at the BIOS cursor, moving it after each one.
void write_text(int row, int col, const std::string& s, int colour) {
    _settextposition(static_cast<short>(row), static_cast<short>(col));
    for (std::size_t i = 0; i < s.size(); ++i) {
        bios(0x0900 | static_cast<uint8_t>(s[i]), static_cast<uint16_t>(colour), 1);
        bios(0x0200, 0, 0, static_cast<uint16_t>((row - 1) << 8 | (col + static_cast<int>(i))));
    }
}

struct Rect {
    short x1, y1, x2, y2;
};
// The rectangle of a text of len characters at (row, col): two pixels left of
// its first cell to the first pixel column after it, the cell's last line out.
Rect text_rect(int row, int col, int len) {
    const short x1 = static_cast<short>(8 * (col - 1) - 2), y1 = static_cast<short>(16 * (row - 1));
    return {x1, y1, static_cast<short>(x1 + 8 * len + 2), static_cast<short>(y1 + 14)};
}

void erase_cells(int row, int col, int count) {
    const Rect r = text_rect(row, col, count - 1);
    _setviewport(r.x1, r.y1, r.x2, r.y2);
    _setcolor(0);
    _clearscreen(_GVIEWPORT);
    _setviewport(0, 0, 639, 479);
}

void framed(int row, int col, const std::string& text, int text_colour, int frame_colour) {
    if (text_colour >= 0) write_text(row, col, text, text_colour);
    const Rect r = text_rect(row, col, static_cast<int>(text.size()));
    _setcolor(static_cast<short>(frame_colour));
    _rectangle(_GBORDER, r.x1, r.y1, r.x2, r.y2);
}

void message(int row, const std::string& text) {
    framed(row, (80 - static_cast<int>(text.size())) / 2 + 1, text, 15, 11);
}

struct Label {
    int row, col;
    const char* text;
    int colour;
};
const Label kLabels[] = {
    {3, 29, "DOS Directory Assistance", 15}, {3, 61, "Function Code", 11},
    {4, 61, "0=Make Directory", 14},         {5, 4, "Drive Designation:", 10},
    {5, 61, "1=Make Sub Dir", 14},           {6, 4, "Directory Name:", 10},
    {6, 61, "2=Create File", 14},            {7, 4, "Sub Directory Name:", 10},
    {7, 61, "3=Remove Dir", 14},             {8, 61, "4=Remove Sub Dir", 14},
    {9, 4, "File Name:", 14},                {9, 61, "5=Erase A File", 14},
    {10, 4, "New File Size:", 14},           {10, 61, "6=File Resize", 14},
    {11, 61, "7=File Directory", 14},        {12, 61, "8=File Rename", 14},
    {15, 3, "Current Directory:", 15},       {15, 61, "Files Found:", 15},
};

void main_screen() {
    ASSERT_EQ(_setvideomode(_VRES16COLOR), 30);
    _setbkcolor(0);
    _clearscreen(_GCLEARSCREEN);
    _setcolor(7);
    _rectangle(_GFILLINTERIOR, 0, 0, 639, 479);
    _setcolor(0);
    _rectangle(_GFILLINTERIOR, 10, 10, 629, 469);
    _setcolor(11);
    _rectangle(_GBORDER, 15, 15, 624, 222);
    _rectangle(_GBORDER, 15, 242, 624, 446);
    for (const auto& l : kLabels) write_text(l.row, l.col, l.text, l.colour);
}

// A row of the main screen: the grey border fills the first and the last
// column entirely, so they read as full blocks.
std::string row(const std::string& inner = "") {
    return "█" + inner + std::string(78 - inner.size(), ' ') + "█";
}

class MainScreen : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStderr();
        main_screen();
    }
    void TearDown() override {
        _setvideomode(_DEFAULTMODE);
        testing::internal::GetCapturedStderr();
    }
    // Rows 1 to 16 as drawn by main_screen(), the rest empty.
    std::vector<std::string> drawn() const {
        std::vector<std::string> r = {
            row(),
            row(),
            row("                           DOS Directory Assistance        Function Code"),
            row("                                                           0=Make Directory"),
            row("  Drive Designation:                                       1=Make Sub Dir"),
            row("  Directory Name:                                          2=Create File"),
            row("  Sub Directory Name:                                      3=Remove Dir"),
            row("                                                           4=Remove Sub Dir"),
            row("  File Name:                                               5=Erase A File"),
            row("  New File Size:                                           6=File Resize"),
            row("                                                           7=File Directory"),
            row("                                                           8=File Rename"),
            row(),
            row(),
            row(" Current Directory:                                        Files Found:"),
        };
        r.resize(30, row());
        return r;
    }
};

TEST_F(MainScreen, LabelsFramesAndMessagesReadBack) {
    message(12, "Enter Function Code or ESC To Terminate");
    write_text(15, 22, "C:\\WORK", 15);
    write_text(3, 77, "7", 14);
    auto want = drawn();
    want[2] = row("                           DOS Directory Assistance        Function Code   7");
    want[11] = row("                   Enter Function Code or ESC To Terminate 8=File Rename");
    want[14] = row(" Current Directory: C:\\WORK                                Files Found:");
    EXPECT_EQ(hooks::screen_text(), want);
}

TEST_F(MainScreen, ErasedMessagesHighlightsAndOverwrittenTextLeaveNothingBehind) {
    // A message erased by clearing the message line (which takes the first
    // pixel column of the menu line's "8" with it), then a shorter one.
    message(12, "Enter Function Code or ESC To Terminate");
    erase_cells(12, 13, 49);
    message(12, "Press A Key . . . .");
    // A list in the lower window; each item framed and unframed in turn
    // (taking the descenders' last line with the frame), one left framed.
    const std::string items[] = {"C:\\", "C:\\DOS", "C:\\WORK\\PROJECTS", "C:\\gypsy\\jq"};
    for (int i = 0; i < 4; ++i) write_text(17 + i, 4, items[i], 14);
    for (int i = 0; i < 4; ++i) {
        framed(17 + i, 4, items[i], -1, 11);
        framed(17 + i, 4, items[i], -1, 0);
    }
    framed(19, 4, items[2], -1, 11);
    // Text over longer text, a field erased by writing blanks, a text erased
    // by writing it in the background colour, an erased status line.
    write_text(6, 30, "LONGDIRECTORYNAME", 14);
    write_text(6, 30, "SHORT            ", 14);
    write_text(9, 30, "*.TXT", 14);
    write_text(9, 30, "     ", 0);
    write_text(10, 30, "1024", 14);
    write_text(10, 30, "1024", 0);
    write_text(29, 19, "Scanning Directory Tree Of Drive C:", 15);
    erase_cells(29, 4, 76);

    auto want = drawn();
    want[5] = row("  Directory Name:           SHORT                          2=Create File");
    want[11] = row("                             Press A Key . . . .           8=File Rename");
    for (int i = 0; i < 4; ++i) want[static_cast<std::size_t>(16 + i)] = row("  " + items[i]);
    EXPECT_EQ(hooks::screen_text(), want);
    EXPECT_TRUE(video::text_matches(video::adapter(), 19, 3, " C:\\WORK\\PROJECTS "));
    EXPECT_TRUE(video::text_matches(video::adapter(), 12, 61, "8=File Rename"));
}

}  // namespace

namespace {

// Printable characters cut where the program's rectangles end inside a
// cell: its first pixel column, its last two, its first line and its line
// 14, erased to the background.
TEST(CutGlyphs, StillReadAsThemselves) {
    struct Cut {
        const char* name;
        int x1, y1, x2, y2;  // within the cell
    };
    const Cut cuts[] = {{"first column", 0, 0, 0, 14}, {"last columns", 6, 0, 7, 14},
                        {"first line", 0, 0, 7, 0},    {"line 14", 0, 14, 7, 14}};
    video::Adapter a(video::AdapterKind::vga);
    a.set_mode(18);
    for (const auto& cut : cuts) {
        std::string wrong;
        for (int c = 0x21; c < 0x7F; ++c) {
            a.draw_glyph(1, 1, static_cast<uint8_t>(c), 14, 0, false);
            a.fill(8 + cut.x1, 16 + cut.y1, 8 + cut.x2, 16 + cut.y2, 0);
            const int got = video::read_cell(a, 1, 1);
            if (got != c) wrong += std::string(1, static_cast<char>(c)) + "->" + std::to_string(got) + " ";
        }
        EXPECT_EQ(wrong, "") << cut.name;
    }
}

}  // namespace
