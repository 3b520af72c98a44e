// SPDX-License-Identifier: MIT
// A whole main screen drawn by the program's operations (fills, window
// frames, labels through the video BIOS, framed messages, highlight boxes
// drawn and erased, areas erased to the background) and read back as text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dirassist.h"
#include "hooks.h"
#include "pc/graph.h"
#include "video/adapter.h"
#include "video/screentext.h"
#include "support/capture.h"

namespace {

using namespace pc;

// The program's own operations draw: its main screen, its writers, its
// erased areas, frames and framed messages.
void write_text(int row, int col, const std::string& s, int colour) {
    _settextposition(static_cast<short>(row), static_cast<short>(col));
    WrtRun(s.c_str(), static_cast<int16_t>(colour), page, static_cast<int16_t>(s.size() - 1));
}

void erase_cells(int row, int col, int count) {
    ClrArea(static_cast<int16_t>(row), static_cast<int16_t>(col), bclr, static_cast<int16_t>(count));
}

void framed(int row, int col, const std::string& text, int frame_colour) {
    ShowItem(static_cast<int16_t>(row), static_cast<int16_t>(col), text.c_str(),
             static_cast<int16_t>(frame_colour));
}

void message(int row, const std::string& text) { InpMes(static_cast<int16_t>(row), 0, text.c_str()); }

void main_screen() {
    ASSERT_EQ(_setvideomode(_VRES16COLOR), 30);
    SetFactors();
    SetColourRoles();
    page = 0;
    lchr = lchr_sv = 28;
    Set_Dir_Screen();
}

// A row of the main screen: the grey border fills the first and the last
// column entirely, so they read as full blocks.
std::string row(const std::string& inner = "") {
    return "█" + inner + std::string(78 - inner.size(), ' ') + "█";
}

class MainScreen : public ::testing::Test {
protected:
    void SetUp() override {
        support::capture_stderr();
        main_screen();
    }
    void TearDown() override {
        _setvideomode(_DEFAULTMODE);
        support::captured_stderr();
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
        framed(17 + i, 4, items[i], 11);
        framed(17 + i, 4, items[i], 0);
    }
    framed(19, 4, items[2], 11);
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
