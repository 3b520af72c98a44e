// SPDX-License-Identifier: MIT
// Rectangles, erased areas, frames, the text writers and the message line,
// read back from the pixels the adapter really holds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/program.h"

namespace {

using progtest::Session;

// Both corners are inclusive, so a box is x2 - x1 + 1 pixels wide and y2 - y1 + 1 high.
struct Rect {
    int x1, y1, x2, y2;
    bool operator==(const Rect&) const = default;
};
// Lets a failed EXPECT_EQ print the corners in readable form.
std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << '(' << r.x1 << ',' << r.y1 << ")-(" << r.x2 << ',' << r.y2 << ')';
}

// Fills the screen with colour 9, so that what an operation erases or draws
// stands out; then the bounding box of the pixels that are `value`.
void paint_all() {
    // Colour 9 stays the current drawing colour after this returns.
    pc::_setcolor(9);
    pc::_rectangle(pc::_GFILLINTERIOR, 0, 0, 639, 479);
}
Rect box_of(uint8_t value) {
    // The box starts inside out so that the first match sets all four sides. If no pixel matches,
    // it comes back unchanged as (640,480)-(-1,-1).
    Rect r{640, 480, -1, -1};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (Session::pixel(x, y) == value) {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
    return r;
}
// A bounding box alone cannot tell a filled area from an outline or a few stray pixels; the tests
// compare this count with the box to settle that.
int count_of(uint8_t value) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) n += Session::pixel(x, y) == value;
    return n;
}
// The colours of the pixels of cell (row, col) other than the background.
std::set<int> ink(int row, int col) {
    // A character cell is 8 pixels wide and 16 high, with rows and columns counted from 1: row 5
    // covers y 64 to 79. Colour 0 is skipped, so an empty set means a blank cell.
    std::set<int> s;
    for (int y = 16 * (row - 1); y < 16 * row; ++y)
        for (int x = 8 * (col - 1); x < 8 * col; ++x)
            if (Session::pixel(x, y) != 0) s.insert(Session::pixel(x, y));
    return s;
}

TEST(Cells, CalcXYGivesTheExactEdges) {
    Session session;
    struct Case {
        int16_t row, col;
        std::string text;
        Rect want;
    };
    // The left edge lies 2 pixels before the first cell and the right edge on the pixel after the
    // last one. For row 12, column 13 and no text that gives x 96 - 2 = 94 to 96 and y 176 to 190.
    // Nothing is clipped here: x may be -2 or 640.
    const Case cases[] = {
        {1, 1, "abc", {-2, 0, 24, 14}},
        {12, 13, "", {94, 176, 96, 190}},
        {12, 21, "Enter Function Code or ESC To Terminate", {158, 176, 472, 190}},
        {30, 80, "x", {630, 464, 640, 478}},
    };
    for (const Case& c : cases) {
        CalcXY(c.row, c.col, c.text.c_str());
        EXPECT_EQ((Rect{x1_xy, y1_xy, x2_xy, y2_xy}), c.want) << c.text;
    }
}

TEST(Cells, ClrAreaErasesCountMinusOneCellsWithTheLeftMargin) {
    Session session;
    struct Case {
        int16_t row, col, count;
        Rect want;
    };
    // A count of 49 at column 13 erases 48 cells: x2 = 96 + 8 * 48 = 480. A count of 1 leaves just
    // the 3-pixel margin strip.
    const Case cases[] = {
        {12, 13, 49, {94, 176, 480, 190}},
        {12, 13, 1, {94, 176, 96, 190}},
        {29, 4, 76, {22, 448, 624, 462}},
        {1, 1, 130, {0, 0, 639, 14}},  // 129 cells: cut at the screen's edges
        {12, 13, 500, {94, 176, 639, 190}},          // kept to the 130 vline can measure
    };
    for (const Case& c : cases) {
        // Painted anew for each case, or the area erased by the previous one would join the box.
        paint_all();
        ClrArea(c.row, c.col, 0, c.count);
        EXPECT_EQ(box_of(0), c.want) << c.row << ',' << c.col << " count " << c.count;
        const Rect w = c.want;
        // For the first case this is 387 * 15 = 5805 pixels; fewer would mean holes inside the
        // box.
        EXPECT_EQ(count_of(0), (w.x2 - w.x1 + 1) * (w.y2 - w.y1 + 1)) << "the area is solid";
    }
}

TEST(Cells, SetAreaClearsToTheBackgroundWhateverTheColour) {
    Session session;
    paint_all();
    SetArea(18, 245, 621, 443, 14);
    // The last argument, colour 14, must not reach the screen: the rectangle becomes background.
    EXPECT_EQ(box_of(0), (Rect{18, 245, 621, 443}));
    EXPECT_EQ(count_of(14), 0);
    // The viewport is the whole screen again.
    pc::_clearscreen(pc::_GVIEWPORT);
    // A viewport still set to the rectangle would have confined the clear to it and left paint
    // outside.
    EXPECT_EQ(count_of(9), 0);
}

TEST(Cells, ShowItemFramesAndTheBackgroundRemovesItExactly) {
    Session session;
    pc::_settextposition(17, 4);
    writString("C:\\DOS", tclr, page);
    ShowItem(17, 4, "C:\\DOS", hwin);
    EXPECT_EQ(box_of(11), (Rect{22, 256, 72, 270}));
    // Two horizontal sides of 51 pixels and two vertical sides of 13, with the corners counted
    // once: 102 + 26 = 128. More would mean a thicker frame or a filled one.
    EXPECT_EQ(count_of(11), 2 * (72 - 22 + 1) + 2 * (270 - 256 - 1));
    // ShowItem leaves the row and column of the item in the globals rw and cl.
    EXPECT_EQ(rw, 17);
    EXPECT_EQ(cl, 4);
    // Drawing the same frame in the background colour is how it is taken away, so it must hit the
    // same pixels and spare the text.
    ShowItem(17, 4, "C:\\DOS", bclr);
    EXPECT_EQ(count_of(11), 0);
    EXPECT_EQ(Session::text(17, 4, 6), "C:\\DOS");
}

TEST(Writers, LengthRulesOfWriteString) {
    Session session;
    struct Case {
        std::string text;
        int16_t limit;
        int cells;  // cells the writer touches from column 1
    };
    const std::string sixty = "123456789012345678901234567890123456789012345678901234567890";
    // The limit is the last offset, so 28 allows 29 cells, and 47 cells is the ceiling whatever
    // the limit. Trailing blanks are dropped, except when nothing but the first character is
    // non-blank: "A    " and an all-blank text are written in full, up to the limit.
    const Case cases[] = {
        {sixty, 28, 29}, {sixty, 60, 47}, {"AB   ", 28, 2}, {"     ", 28, 5}, {"     ", 2, 3},
        {"A    ", 28, 5}, {"", 28, 0},
    };
    for (const Case& c : cases) {
        paint_all();
        lchr = c.limit;
        pc::_settextposition(5, 1);
        writString(c.text.c_str(), tclr, page);
        int16_t col = 0, row = 0;
        getxy(&col, &row, page);
        // getxy counts from 0, so after starting in column 1 the column equals the number of cells
        // written, and screen row 5 reads as 4.
        EXPECT_EQ(col, c.cells) << '"' << c.text << "\" lchr " << c.limit;
        EXPECT_EQ(row, 4);
        // Every touched cell lost the paint (blanks erase); the next did not.
        for (int i = 1; i <= c.cells; ++i) EXPECT_FALSE(ink(5, i).count(9)) << i;
        EXPECT_TRUE(ink(5, c.cells + 1).count(9));
    }
    // lchr is a global that outlives the test, so the standing limit is put back.
    lchr = lchr_sv;
}

TEST(Writers, VarLenCountsFromOffsetZeroAndWrapsAtColumn80) {
    Session session;
    struct Case {
        std::string text;
        int16_t last;
        int cells;
    };
    // The last offset is inclusive, so 1 writes two cells, but 0 and negative values write none.
    // An offset past the end stops at the end of the text.
    const Case cases[] = {{"abcde", 0, 0}, {"abcde", 1, 2}, {"abcde", 30, 5}, {"abcde", -4, 0}};
    for (const Case& c : cases) {
        pc::_settextposition(8, 10);
        WrtStrVarLen(c.text.c_str(), tclr, page, c.last);
        int16_t col = 0, row = 0;
        getxy(&col, &row, page);
        // The start in column 10 is 9 when counted from 0.
        EXPECT_EQ(col, 9 + c.cells) << c.last;
    }
    pc::_settextposition(20, 79);
    WrtStrVarLen("WXYZ", tclr, page, 3);
    EXPECT_EQ(Session::text(20, 79, 2), "WX");
    EXPECT_EQ(Session::text(21, 1, 2), "YZ");
    int16_t col = 0, row = 0;
    getxy(&col, &row, page);
    // The cursor wraps with the text: counted from 0, this is row 21, column 3, right after the
    // "Z".
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 20);
}

TEST(Writers, WritCharDoesNotMoveTheCursor) {
    Session session;
    pc::_settextposition(3, 3);
    writChar('A', tclr, page);
    writChar('B', htclr, page);
    EXPECT_EQ(Session::text(3, 3, 2), "B ");
    // Only the second colour is left, so writing a character replaces the whole cell and does not
    // mix with the old glyph.
    EXPECT_EQ(ink(3, 3), std::set<int>{15});
}

TEST(Writers, CurDirPrintErasesLchrCellsAndWritesAsManyHighlighted) {
    Session session;
    pc::_settextposition(15, 22);
    writString("C:\\A\\VERY\\LONG\\PATH\\THAT\\WAS\\THERE\\BEFORE", tclr, page);
    // 39 cells from column 22 end at column 60, just before the label in column 61.
    lchr = 39;
    // One character more than lchr, so an uncut write would spill into column 61.
    const std::string forty = "C:\\1234567890123456789012345678901234567";
    CurDirPrint("C:\\DOS", 15, 22);
    EXPECT_EQ(Session::text(15, 22, 40), "C:\\DOS" + std::string(34, ' '));
    EXPECT_EQ(ink(15, 22), std::set<int>{15});
    // No more of a longer text than the cells erased: the cell after them
    // (the "F" of "Files Found:" on the main screen) stays as it was.
    const std::string after = Session::text(15, 61, 1);
    CurDirPrint(forty.c_str(), 15, 22);
    EXPECT_EQ(Session::text(15, 22, 39), forty.substr(0, 39));
    EXPECT_EQ(Session::text(15, 61, 1), after);
    lchr = lchr_sv;
}

TEST(MessageLine, CentresAndFrames) {
    Session session;
    struct Case {
        std::string text;
        int16_t col;
        int start;  // column the text starts at
    };
    // Column 0 asks for centring, which starts at (80 - length) / 2 + 1 in whole numbers: 41
    // characters give 19 + 1 = 20, and 40 give 21. Any other column is used as it stands.
    const Case cases[] = {
        {"Enter Function Code or ESC To Terminate", 0, 21},
        {"Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC", 0, 12},
        {std::string(41, 'x'), 0, 20},
        {std::string(40, 'x'), 0, 21},
        {"Directory Not Found - Create ?   Y=Yes  N=No", 19, 19},
        {"Trailing   ", 5, 5},
    };
    for (const Case& c : cases) {
        paint_all();
        // 81 clears 80 cells, the full row, so the message stands on background while the rest of
        // the screen keeps its paint.
        ClrArea(12, 1, 0, 81);
        InpMes(12, c.col, c.text.c_str());
        EXPECT_EQ(Session::text(12, c.start, static_cast<int>(c.text.size())), c.text);
        // Trailing blanks count towards the frame: "Trailing   " has 11 characters, so it runs
        // from x 30 to 120.
        const int x1 = 8 * (c.start - 1) - 2, x2 = x1 + 8 * static_cast<int>(c.text.size()) + 2;
        EXPECT_EQ(box_of(11), (Rect{x1, 176, x2, 190})) << c.text;
        // The frame's top and bottom lines cross the text cells, so colour 11 is present too and
        // the test asks only that 15 is among the colours.
        EXPECT_TRUE(ink(12, c.start + 1).count(15)) << c.text;  // the text in htclr
        EXPECT_EQ(lchr, lchr_sv);
    }
    paint_all();
    ClrArea(12, 1, 0, 81);
    InpMes(12, 0, "");
    // An empty message is centred at column 41, x 320, and its frame shrinks to the 3-pixel
    // margin.
    EXPECT_EQ(box_of(11), (Rect{318, 176, 320, 190}));
}

TEST(MainScreen, LabelsFramesAndWindowsAreExact) {
    Session session;
    Set_Dir_Screen();
    struct Label {
        int row, col;
        std::string text;
        int colour;
    };
    const Label labels[] = {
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
    for (const Label& label : labels) {
        EXPECT_EQ(Session::text(label.row, label.col, static_cast<int>(label.text.size())), label.text);
        for (int i = 0; i < static_cast<int>(label.text.size()); ++i) {
            // A blank has no ink and would fail the comparison with the label's colour.
            if (label.text[i] == ' ') continue;
            EXPECT_EQ(ink(label.row, label.col + i), std::set<int>{label.colour})
                << label.text << " at " << i;
        }
        // Nothing stands right before or after a label.
        EXPECT_TRUE(ink(label.row, label.col + static_cast<int>(label.text.size())).empty())
            << label.text;
    }
    // The outer frame is 10 pixels of colour 7 all round.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Session::pixel(i, 240), 7);
        EXPECT_EQ(Session::pixel(639 - i, 240), 7);
        EXPECT_EQ(Session::pixel(320, i), 7);
        EXPECT_EQ(Session::pixel(320, 479 - i), 7);
    }
    EXPECT_EQ(Session::pixel(10, 240), 0);
    EXPECT_EQ(Session::pixel(629, 469), 0);
    // The total rules out colour 7 anywhere but the border: 307200 - 285200 = 22000 pixels.
    EXPECT_EQ(count_of(7), 640 * 480 - 620 * 460);
    // Both windows are one-pixel outlines in colour 11 at their rectangles.
    for (const Rect& w : {Rect{15, 15, 624, 222}, Rect{15, 242, 624, 446}}) {
        for (int x = w.x1; x <= w.x2; ++x) {
            EXPECT_EQ(Session::pixel(x, w.y1), 11);
            EXPECT_EQ(Session::pixel(x, w.y2), 11);
        }
        for (int y = w.y1; y <= w.y2; ++y) {
            EXPECT_EQ(Session::pixel(w.x1, y), 11);
            EXPECT_EQ(Session::pixel(w.x2, y), 11);
        }
        // The pixels diagonally inside and outside the corner are background, so the outline is
        // one pixel thick there.
        EXPECT_EQ(Session::pixel(w.x1 + 1, w.y1 + 1), 0);
        EXPECT_EQ(Session::pixel(w.x1 - 1, w.y1 - 1), 0);
    }
}

}  // namespace
