// SPDX-License-Identifier: MIT
// The paged item list: which items a page shows in one and two columns,
// the wrap of paging at both ends, items that take no row, the highlight
// moving by row and by page, and the letter jump over paths and names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/lists.h"

namespace {

using lists::column;
using lists::framed;
using lists::numbered;
using lists::page_of;
using lists::shown;
using progtest::Session;

struct PageList : ::testing::Test, lists::Screen {};

void one_column() { EnvPage(17, 27, 4, 0, 50); }

TEST_F(PageList, ThirtyItemsInOneColumnPageForwardAndWrap) {
    lists::put_items(lists::numbered_items(30));
    struct Step {
        int16_t down;
        int16_t first, last;
    };
    // From "nothing shown yet" (300): 0-10, 11-21, 22-29, 0-10 again; PgUp
    // on the first page wraps to the last eleven items.
    const Step steps[] = {{0, 0, 10}, {0, 11, 21}, {0, 22, 29}, {0, 0, 10}, {-1, 19, 29}, {-1, 8, 18},
                          {-1, 19, 29}, {1, 19, 29}};
    for (const Step& s : steps) {
        env_down = s.down;
        one_column();
        EXPECT_EQ(env_page_num, s.first) << "after down " << s.down;
        EXPECT_EQ(env_down, 0);
        EXPECT_EQ(column(), page_of(s.first, s.last)) << "page from " << s.first;
    }
}

TEST_F(PageList, StartOfThePageFromTheRequestAndTheItemsThere) {
    struct Case {
        int items;
        int16_t start, down;
        int16_t col2;
        int16_t expected;
    };
    const Case cases[] = {
        {30, 300, 0, 0, 0},   // nothing shown yet: the first page
        {30, 299, 0, 0, 0},   // 299 or more counts as nothing shown
        {30, 5, 1, 0, 5},     // redisplay keeps the start
        {30, 29, 1, 0, 29},   // ... also on the last item
        {30, 30, 1, 0, 0},    // past the last item: the first page
        {30, 5, -1, 0, 19},   // back past the start: the last page
        {30, 11, -1, 0, 0},
        {5, 0, -1, 0, 0},     // a list shorter than a page: from item 0
        {30, 25, 0, 0, 0},    // on past the end
        {30, -4, 1, 0, 0},    // a start before the table is no start
        {60, 0, 0, 40, 22},   // two columns page by 22
        {60, 22, -1, 40, 0},
        {60, 0, -1, 40, 38},  // 59 - 22 + 1
    };
    for (const Case& c : cases) {
        lists::fresh();
        lists::put_items(lists::numbered_items(c.items));
        env_page_num = c.start;
        env_down = c.down;
        EnvPage(17, 27, 4, c.col2, c.col2 ? 38 : 50);
        EXPECT_EQ(env_page_num, c.expected) << c.items << " items, start " << c.start << ", down " << c.down;
        EXPECT_EQ(shown(17, 4, c.col2 ? 36 : 50), numbered(c.expected));
    }
}

TEST_F(PageList, AStartOnABlankItemShowsTheFirstPage) {
    lists::put_items({"ITEM00", "ITEM01", "      ", "ITEM03"});
    env_page_num = 2;
    env_down = 1;
    one_column();
    EXPECT_EQ(env_page_num, 0);
}

TEST_F(PageList, BlankAndShortItemsTakeNoRow) {
    lists::put_items({"C:\\", "AB", "X", "", "C:\\DOS", "   ", "ABC"});
    one_column();
    EXPECT_EQ(column(), (std::vector<std::string>{"C:\\", "C:\\DOS", "ABC", "", "", "", "", "", "", "", ""}));
}

TEST_F(PageList, TwoColumnsFillTheFirstThenTheSecond) {
    lists::put_items(lists::numbered_items(30));
    EnvPage(17, 27, 4, 40, 38);
    EXPECT_EQ(column(4, 36), page_of(0, 10));
    EXPECT_EQ(column(40, 38), page_of(11, 21));
    EnvPage(17, 27, 4, 40, 38);
    EXPECT_EQ(env_page_num, 22);
    EXPECT_EQ(column(4, 36), page_of(22, 29));
    EXPECT_EQ(column(40, 38), page_of(30, 29));  // nothing left for the second column
}

TEST_F(PageList, APageClearsWhatTheLastOneShowed) {
    lists::put_items(lists::numbered_items(14));
    one_column();                 // 0-10 on all eleven rows
    one_column();                 // 11-13
    EXPECT_EQ(column(), page_of(11, 13));
    EXPECT_TRUE(lists::row_clear(20, 3, 76));
}

TEST_F(PageList, AnItemIsWrittenExactlyWidthCharactersWide) {
    // A zero byte among the width characters shows as a blank, what follows
    // it is still written, and the blanks up to the width erase the cells.
    pc::_settextposition(20, 4);
    writString("XXXXXXXXXXXXXXXX", htclr, page);
    char item[ENTRY_LEN];
    std::memset(item, ' ', PATH_LEN);
    std::memcpy(item, "ABC\0DEF", 7);
    item[PATH_LEN] = 0;
    EnvPrt(item, 20, 4, 10);
    EXPECT_EQ(Session::text(20, 4, 13), "ABC DEF   XXX");
    EXPECT_TRUE(lists::row_clear(20, 11, 3));  // the blanks erased the X's
    // A one-character width still writes one character.
    EnvPrt("QRS", 21, 4, 1);
    EXPECT_EQ(Session::text(21, 4, 3), "Q  ");
    // An item wider than the 50 characters of an entry is cut there.
    lists::put(0, std::string(50, 'W'));
    EnvPrt(showarr[0], 22, 4, 60);
    EXPECT_EQ(Session::text(22, 4, 52), std::string(50, 'W') + "  ");
}

TEST_F(PageList, ThePageEndsAfterItem299) {
    // All 300 rows filled: a page from 297 shows 297, 298 and 299 and
    // looks at nothing beyond.
    for (int i = 0; i < SHOW_ENTRIES; ++i) lists::put(i, "ROW" + std::to_string(i));
    show_num = 300;  // more files than rows, as a search leaves it
    env_page_num = 297;
    env_down = 1;
    one_column();
    EXPECT_EQ(column(), (std::vector<std::string>{"ROW297", "ROW298", "ROW299", "", "", "", "", "", "", "", ""}));
    env_down = 0;
    one_column();  // 297 + 11 is past the table: the first page
    EXPECT_EQ(env_page_num, 0);
}

// ---------------------------------------------------------------- highlight

struct Highlight : PageList {
    void SetUp() override {
        lists::put_items(lists::numbered_items(30));
    }
    // Page from `first` on show with the highlight at row `row`.
    void at(int16_t first, int16_t row) {
        env_page_num = first;
        env_down = 1;
        one_column();
        ShowItem(row, 4, showarr[first + row - 17], hwin);
    }
    void move(int16_t m) { ItemRowCol(&rw, &cl, m, 17, 27, 4, 0, 50); }
};

TEST_F(Highlight, MovesByRowAndTurnsThePageAtItsEdges) {
    struct Case {
        const char* what;
        int16_t first, row, move;
        int16_t page, new_row;
    };
    const Case cases[] = {
        {"down a row", 0, 17, 3, 0, 18},
        {"up a row", 0, 20, 2, 0, 19},
        {"down on the last row", 0, 27, 3, 11, 17},
        {"down on the last item", 22, 24, 3, 0, 17},
        {"up on the first row: the previous page's first item", 11, 17, 2, 0, 17},
        {"up on the first page: the last page", 0, 17, 2, 19, 17},
        {"right in one column", 0, 19, 4, 0, 19},
        {"left in one column", 0, 19, 5, 0, 19},
    };
    for (const Case& c : cases) {
        at(c.first, c.row);
        ASSERT_TRUE(framed(c.row, 4, 6, hwin)) << c.what;
        move(c.move);
        EXPECT_EQ(env_page_num, c.page) << c.what;
        EXPECT_EQ(rw, c.new_row) << c.what;
        EXPECT_EQ(cl, 4) << c.what;
        EXPECT_TRUE(framed(c.new_row, 4, 6, hwin)) << c.what;
        if (c.new_row != c.row) {
            EXPECT_TRUE(framed(c.row, 4, 6, bclr)) << c.what << ": old frame left";
        }
        EXPECT_EQ(shown(c.new_row), numbered(c.page + c.new_row - 17)) << c.what;
    }
}

TEST_F(Highlight, DownOnTheLastItemOfAShortListWrapsOnTheSamePage) {
    lists::fresh();
    lists::put_items(lists::numbered_items(4));
    at(0, 20);
    move(3);
    EXPECT_EQ(env_page_num, 0);
    EXPECT_EQ(rw, 17);
    EXPECT_TRUE(framed(17, 4, 6, hwin));
    EXPECT_TRUE(framed(20, 4, 6, bclr));
}

TEST_F(Highlight, TwoColumnsSwitchColumnAndCarryOnPastTheFirst) {
    lists::fresh();
    lists::put_items(lists::numbered_items(30));
    env_down = 1;
    env_page_num = 0;
    EnvPage(17, 27, 4, 40, 38);
    ShowItem(19, 4, showarr[2], hwin);
    ItemRowCol(&rw, &cl, 5, 17, 27, 4, 40, 38);  // to the other column: item 2 + 11
    EXPECT_EQ(cl, 40);
    EXPECT_EQ(rw, 19);
    EXPECT_TRUE(framed(19, 40, 6, hwin));
    EXPECT_TRUE(framed(19, 4, 6, bclr));
    ItemRowCol(&rw, &cl, 5, 17, 27, 4, 40, 38);  // and back
    EXPECT_EQ(cl, 4);
    ItemRowCol(&rw, &cl, 5, 17, 27, 4, 40, 38);
    ItemRowCol(&rw, &cl, 4, 17, 27, 4, 40, 38);  // to the first column
    EXPECT_EQ(cl, 4);
    EXPECT_TRUE(framed(19, 4, 6, hwin));
    EXPECT_TRUE(framed(19, 40, 6, bclr));
}

// ---------------------------------------------------------------- letter jump

// A directory list as the scan leaves it: the root first, subtrees after
// their directory, one name sorting below everything (a byte from 80h up).
const std::vector<std::string> kDirs = {
    "C:\\",       "C:\\ALPHA",    "C:\\ALPHA\\ONE", "C:\\BETA",  "C:\\\x82NAME", "C:\\DOS",
    "C:\\DOS\\BIN", "C:\\DOS\\ZIP", "C:\\ECHO",     "C:\\GAMES", "C:\\TOOLS",   "C:\\WORK",
};

TEST_F(PageList, LetterJumpOnTheTopLevelNameOfAPathList) {
    struct Case {
        int16_t letter;
        int16_t expected;
    };
    const Case cases[] = {
        {'d', 5},  {'D', 5},  {'a', 1},  {'b', 3}, {'c', 5},  // nothing with C: the next one, D
        {'E', 8},  {'f', 9},  {'W', 11}, {' ', 0},          // a blank: from the root
        {'z', 0},  {'[', 0},                                 // after every name: item 0
    };
    for (const Case& c : cases) {
        lists::fresh();
        lists::put_items(kDirs);
        AlphaPosition(c.letter, 17, 27, 4, 0, 50);
        EXPECT_EQ(env_page_num, c.expected) << char(c.letter);
        EXPECT_EQ(shown(17), kDirs[c.expected]) << char(c.letter);
        EXPECT_EQ(rw, 17);
        EXPECT_EQ(cl, 4);
        EXPECT_TRUE(framed(17, 4, static_cast<int>(kDirs[c.expected].size()), hwin)) << char(c.letter);
    }
}

TEST_F(PageList, LetterJumpComparesAfterTheLastBackslashOfItemZero) {
    struct Case {
        std::vector<std::string> items;
        int16_t letter;
        int16_t expected;
    };
    const Case cases[] = {
        {{"ALPHA.TXT", "BETA.TXT", "DELTA.TXT", "ZULU.TXT"}, 'd', 2},      // names: from position 0
        {{"C:\\WORK\\A.TXT", "C:\\WORK\\B.TXT", "C:\\WORK\\D.TXT"}, 'c', 2},  // file paths: the name
        {{"C:ROOT", "C:ABC", "C:XYZ"}, 'x', 2},                            // no backslash: position 3
        {{"ALPHA.TXT", "BETA.TXT"}, 'a', 0},
    };
    for (const Case& c : cases) {
        lists::fresh();
        lists::put_items(c.items);
        AlphaPosition(c.letter, 17, 27, 4, 0, 50);
        EXPECT_EQ(env_page_num, c.expected) << c.items[0] << " " << char(c.letter);
    }
}

TEST_F(PageList, LetterJumpInALookOnlyListDrawsNoHighlight) {
    lists::put_items(kDirs);
    rw = cl = 0;
    AlphaPosition('g', 17, 27, 4, 99, 50);
    EXPECT_EQ(env_page_num, 9);
    EXPECT_EQ(column()[0], "C:\\GAMES");
    EXPECT_TRUE(framed(17, 4, 8, bclr));
    EXPECT_EQ(rw, 0);  // no frame drawn, no position taken
    EXPECT_EQ(shown(17, 40, 30), "");  // one column only
}

}  // namespace
