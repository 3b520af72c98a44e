// SPDX-License-Identifier: MIT
// The file selection: marking and unmarking by keys and clicks on a file
// list shown as the erase flow shows it, the totals line on row 29, the
// narrowing to the marked files, and the helpers it rests on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "select/select.h"

namespace {

using lists::framed;
using lists::shown;
using progtest::after_look;
using progtest::click_cell;
using progtest::Input;
using progtest::key;
using progtest::type;
using seltest::figure;
using seltest::File;
using seltest::row_text;
using seltest::Session;
namespace keys = progtest::keys;

const char kHint[] = "ESC All-Enter To Select-F2 Unmark-Up/Down-PgUp/PgDn";
const char kHeader[] = "Files          Size               To Copy Files          Size";
constexpr int32_t kCluster = 2048;

std::string path(int i) {
    char t[32];
    std::snprintf(t, sizeof t, "C:\\WORK\\F%02d.TXT", i);
    return t;
}

// Seven files; their space in whole clusters of 2048 bytes, as marking
// counts it (a zero-byte file takes one cluster there).
const std::vector<File> kSeven = {{path(1), 100},  {path(2), 0},    {path(3), 2048}, {path(4), 2049},
                                  {path(5), 5000}, {path(6), 1},    {path(7), 4096}};
const uint32_t kSevenMarked[] = {2048, 2048, 2048, 4096, 6144, 2048, 4096};
// The search's total of the same files: a zero-byte file takes nothing.
const uint32_t kSevenFound = 2048 + 0 + 2048 + 4096 + 6144 + 2048 + 4096;

struct Selection {
    lists::Screen screen;
    Session& s = screen.session;
    explicit Selection(const std::vector<File>& files, uint32_t found_space = 0, bool mouse = true)
        : screen(mouse) {
        seltest::put_files(files);
        cluster_size = kCluster;
        dir_bytes = static_cast<int32_t>(found_space);
    }
    // As the erase flow runs it: the list's first page by the listing in
    // display-only form, the top line current, then the selection.
    void run() {
        std::strcpy(dos_func_code_sav, "5");
        std::strcpy(dos_func_code, "9");
        dir_switch = 3;
        env_page_num = 0;
        ShowDir();
        rw = 17;
        cl = 4;
        ShowCopySelect(17, 27, 4, 0, 50, &env_page_num, &rw, &cl);
        EXPECT_TRUE(s.feed().drained());
    }
    Selection& then(Input in) {
        s.then(std::move(in));
        return *this;
    }
    Selection& look(std::function<void()> f, Input in) { return then(after_look(std::move(f), std::move(in))); }
};

std::string marked_count() { return Session::text(29, 52, 8); }
std::string marked_space() { return Session::text(29, 66, 8); }
bool current_is(int row, const std::string& text) { return framed(row, 4, static_cast<int>(text.size()), 11); }

TEST(Selection, ShowsTheHintAndTheTotalsOfAllFiles) {
    Selection t(kSeven, kSevenFound);
    t.look(
         [] {
             EXPECT_EQ(Session::text(13, 15, 51), kHint);
             // The header with the two figures of all files in its gaps.
             std::string line = kHeader;
             line.replace(10 - 4, 8, figure(7));
             line.replace(24 - 4, 8, figure(kSevenFound));
             EXPECT_EQ(Session::text(29, 4, 61), line);
             EXPECT_EQ(marked_count(), figure(0));
             EXPECT_EQ(marked_space(), figure(0));
             EXPECT_TRUE(current_is(17, path(1)));
         },
         key(keys::Esc))
        .run();
    // Nothing marked: the marked columns show all files, the list is whole.
    EXPECT_EQ(marked_count(), figure(7));
    EXPECT_EQ(marked_space(), figure(kSevenFound));
    EXPECT_EQ(show_num, 6);
    EXPECT_TRUE(lists::row_clear(13, 13, 55));
}

TEST(Selection, EnterMarksAndMovesDownAMarkedLineChangesNoTotal) {
    Selection t(kSeven, kSevenFound);
    t.then(key(keys::Enter))
        .look(
            [] {
                EXPECT_EQ(row_text(0), path(1) + " ***");
                EXPECT_EQ(shown(17), path(1) + " ***");
                EXPECT_EQ(marked_count(), figure(1));
                EXPECT_EQ(marked_space(), figure(kSevenMarked[0]));
                EXPECT_TRUE(current_is(18, path(2)));
            },
            key(keys::Up))
        .then(key(keys::Enter))  // the marked line again
        .look(
            [] {
                EXPECT_EQ(row_text(0), path(1) + " ***");
                EXPECT_EQ(marked_count(), figure(1));
                EXPECT_EQ(marked_space(), figure(kSevenMarked[0]));
                EXPECT_TRUE(current_is(18, path(2)));
            },
            key(keys::Enter))  // a zero-byte file: one cluster
        .look(
            [] {
                EXPECT_EQ(marked_count(), figure(2));
                EXPECT_EQ(marked_space(), figure(kSevenMarked[0] + kSevenMarked[1]));
                EXPECT_TRUE(current_is(19, path(3)));
            },
            key(keys::Esc))
        .run();
    EXPECT_EQ(show_num, 1);
    EXPECT_EQ(row_text(0), path(1));
    EXPECT_EQ(row_text(1), path(2));
}

TEST(Selection, F2OnAnUnmarkedLineDoesNothingNotEvenAMove) {
    Selection t(kSeven, kSevenFound);
    t.then(key(keys::Down))
        .then(key(keys::ext(0x3C)))
        .then(type("<"))
        .look(
            [] {
                EXPECT_EQ(row_text(1), path(2));
                EXPECT_EQ(marked_count(), figure(0));
                EXPECT_TRUE(current_is(18, path(2)));
            },
            key(keys::Esc))
        .run();
    EXPECT_EQ(show_num, 6);
}

TEST(Selection, MarkingThreeAndUnmarkingThemLeavesTheListWhole) {
    Selection t(kSeven, kSevenFound);
    // Lines 1, 2, 3 marked; back to the top; F2, '<' and F2 again.
    t.then(key(keys::Enter)).then(key(keys::Enter)).then(key(keys::Enter));
    t.look([] { EXPECT_EQ(marked_count(), figure(3)); }, key(keys::Up));
    t.then(key(keys::Up)).then(key(keys::Up));
    t.look([] { EXPECT_TRUE(current_is(17, path(1) + " ***")); }, key(keys::ext(0x3C)));
    t.look(
        [] {
            // The mark wiped off the screen; the row cut back to its path
            // by the move.
            EXPECT_EQ(shown(17), path(1));
            EXPECT_TRUE(lists::row_clear(17, 4 + static_cast<int>(path(1).size()), 4));
            EXPECT_EQ(row_text(0), path(1));
            EXPECT_EQ(marked_count(), figure(2));
            EXPECT_EQ(marked_space(), figure(kSevenMarked[1] + kSevenMarked[2]));
            EXPECT_TRUE(current_is(18, path(2) + " ***"));
        },
        type("<"));
    t.then(key(keys::ext(0x3C)));
    t.look(
        [] {
            EXPECT_EQ(marked_count(), figure(0));
            EXPECT_EQ(marked_space(), figure(0));
        },
        key(keys::Esc));
    t.run();
    EXPECT_EQ(show_num, 6);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(row_text(i), path(i + 1)) << i;
    EXPECT_EQ(marked_count(), figure(7));
    EXPECT_EQ(marked_space(), figure(kSevenFound));
}

TEST(Selection, FilesTwoAndFiveOfSevenMarkedLeaveExactlyThoseTwo) {
    Selection t(kSeven, kSevenFound);
    t.then(key(keys::Down)).then(key(keys::Enter));        // file 2, now on file 3
    t.then(type("P")).then(type("P")).then(key(keys::Enter));  // P is Down: file 5
    t.look([] { EXPECT_EQ(marked_count(), figure(2)); }, key(keys::Esc));
    t.run();
    EXPECT_EQ(show_num, 1);
    EXPECT_EQ(row_text(0), path(2));
    EXPECT_EQ(row_text(1), path(5));
    EXPECT_EQ(std::string(showsize[0]), "        ");
    EXPECT_EQ(std::string(showsize[1]), "    5000");
    for (int r = 2; r < SHOW_ENTRIES; ++r) ASSERT_EQ(lists::trimmed(showarr[r]), "") << r;
}

TEST(Selection, TwoZeroByteFilesMarkedTakeTwoClusters) {
    Selection t({{path(1), 0}, {path(2), 0}, {path(3), 10}});
    t.then(key(keys::Enter)).then(key(keys::Enter));
    t.look(
        [] {
            EXPECT_EQ(marked_count(), figure(2));
            EXPECT_EQ(marked_space(), figure(2 * kCluster));
        },
        key(keys::Esc));
    t.run();
    EXPECT_EQ(show_num, 1);
}

TEST(Selection, LeftClickMarksRightClickUnmarksBesideTheTextNothing) {
    Selection t(kSeven, kSevenFound);
    const int len = static_cast<int>(path(3).size());
    t.then(click_cell(19, 4 + len - 1, 1));  // the last character of line 3
    t.look(
        [] {
            EXPECT_EQ(row_text(2), path(3) + " ***");
            EXPECT_EQ(marked_count(), figure(1));
            EXPECT_TRUE(current_is(20, path(4)));
            EXPECT_FALSE(framed(17, 4, static_cast<int>(path(1).size()), 11));
        },
        click_cell(19, 4 + len + 4, 1));  // past " ***": beside the text
    t.look(
        [] {
            EXPECT_EQ(marked_count(), figure(1));
            EXPECT_TRUE(current_is(20, path(4)));
        },
        click_cell(21, 4 + len + 1, 1));  // beside line 5's text
    t.look(
        [] {
            EXPECT_EQ(row_text(4), path(5));
            EXPECT_TRUE(current_is(20, path(4)));
        },
        click_cell(26, 10, 1));  // a row of the box with no line
    t.then(click_cell(19, 5, 2));  // right click on line 3
    t.look(
        [] {
            EXPECT_EQ(row_text(2), path(3));
            EXPECT_EQ(marked_count(), figure(0));
            EXPECT_TRUE(current_is(20, path(4)));
        },
        click_cell(20, 5, 2));  // right click on an unmarked line: it only becomes current
    t.look([] { EXPECT_TRUE(current_is(20, path(4))); }, click_cell(18, 6, 3));  // both buttons end
    t.run();
    EXPECT_EQ(show_num, 6);
}

TEST(Selection, PagesByKeysAndClicksAboveAndBelowTheBox) {
    std::vector<File> fifteen;
    for (int i = 1; i <= 15; ++i) fifteen.push_back({path(i), static_cast<uint32_t>(i)});
    Selection t(fifteen);
    t.then(key(keys::PgDn));
    t.look(
        [] {
            EXPECT_EQ(shown(17), path(12));
            EXPECT_TRUE(current_is(17, path(12)));
        },
        click_cell(10, 40));  // above the box: back
    t.look(
        [] {
            EXPECT_EQ(shown(17), path(1));
            EXPECT_TRUE(current_is(17, path(1)));
        },
        click_cell(29, 40));  // below the box: forward
    t.look([] { EXPECT_EQ(shown(17), path(12)); }, type("I"));  // I is PgUp
    t.look([] { EXPECT_EQ(shown(17), path(1)); }, type("Q"));   // Q is PgDn
    t.then(key(keys::Enter));                                    // file 12 marked on page 2
    t.look(
        [] {
            EXPECT_EQ(row_text(11), path(12) + " ***");
            EXPECT_TRUE(current_is(18, path(13)));
        },
        key(keys::Esc));
    t.run();
    EXPECT_EQ(show_num, 0);
    EXPECT_EQ(row_text(0), path(12));
}

TEST(Selection, APathTooLongForTheMarkInItsRowIsMarkedBesideIt) {
    const std::string dirs = "C:\\LONGDIR1\\LONGDIR2\\LONGDIR3\\LONGDIR4\\";
    const std::string fits = dirs + "F12.TXT";    // 46 characters: the mark ends at 50
    const std::string too_long = dirs + "FILE1.TXT";  // 48
    ASSERT_EQ(fits.size(), 46u);
    ASSERT_EQ(too_long.size(), 48u);
    {
        // Marked: the row keeps its whole path, the mark shows after it and
        // counts; the narrowing keeps the row.
        Selection t({{fits, 10}, {too_long, 20}, {path(3), 30}});
        t.then(key(keys::Enter));
        t.look(
            [&] {
                EXPECT_EQ(row_text(0), fits + " ***");
                EXPECT_EQ(showarr[0][PATH_LEN], 0);
                EXPECT_TRUE(current_is(18, too_long));
            },
            key(keys::Enter));
        t.look(
            [&] {
                EXPECT_EQ(row_text(1), too_long);
                EXPECT_EQ(showarr[1][PATH_LEN], 0);
                EXPECT_EQ(shown(18, 4, 54), too_long + " ***");
                EXPECT_EQ(marked_count(), figure(2));
                EXPECT_TRUE(current_is(19, path(3)));
            },
            key(keys::Esc));
        t.run();
        EXPECT_EQ(show_num, 1);
        EXPECT_EQ(row_text(0), fits);
        EXPECT_EQ(row_text(1), too_long);
    }
    {
        // Marked and unmarked again: nothing is left marked, the list stays
        // whole.
        Selection t({{too_long, 20}, {path(2), 30}});
        t.then(key(keys::Enter)).then(key(keys::Up));
        t.look(
            [&] {
                EXPECT_EQ(shown(17, 4, 54), too_long + " ***");
                EXPECT_EQ(marked_count(), figure(1));
            },
            key(keys::ext(0x3C)));  // F2
        t.look(
            [&] {
                EXPECT_EQ(shown(17, 4, 54), too_long);
                EXPECT_EQ(marked_count(), figure(0));
            },
            key(keys::Esc));
        t.run();
        EXPECT_EQ(show_num, 1);
        EXPECT_EQ(row_text(0), too_long);
    }
}

TEST(Selection, AMarkBesideALongPathShowsAgainAfterPaging) {
    const std::string dirs = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDD\\";
    std::vector<File> files;
    for (int i = 0; i < 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "FILE%04d.TXT", i);
        files.push_back({dirs + name, 10});
    }
    ASSERT_EQ(files[0].path.size(), 50u);
    Selection t(files);
    t.then(key(keys::Enter)).then(key(keys::PgDn)).then(key(keys::PgUp));
    t.look([&] { EXPECT_EQ(shown(17, 4, 54), files[0].path + " ***"); }, key(keys::Esc));
    t.run();
    EXPECT_EQ(show_num, 0);
    EXPECT_EQ(row_text(0), files[0].path);
}

TEST(Selection, LettersJumpAndArrowsMoveWithoutAMouse) {
    Selection t({{"C:\\WORK\\ALPHA.TXT", 1}, {"C:\\WORK\\BRAVO.TXT", 1}, {"C:\\WORK\\DELTA.TXT", 1}},
                0, /*mouse=*/false);
    t.then(type("c"));  // the first name at or after C
    t.look([] { EXPECT_EQ(shown(17), "C:\\WORK\\DELTA.TXT"); }, type(" "));  // a blank: from the top
    t.look([] { EXPECT_TRUE(current_is(17, "C:\\WORK\\ALPHA.TXT")); }, key(keys::Down));
    t.then(key(keys::Right)).then(key(keys::Left));  // one column: the line stays
    t.then(key(keys::Enter));
    t.look([] { EXPECT_EQ(row_text(1), "C:\\WORK\\BRAVO.TXT ***"); }, key(keys::Esc));
    t.run();
    EXPECT_EQ(show_num, 0);
    EXPECT_EQ(row_text(0), "C:\\WORK\\BRAVO.TXT");
}

// ---------------------------------------------------------------- CopyDeMark

TEST(CopyDeMark, KeepsTheMarkedRowsInOrderAndDropsTheOverflowTotal) {
    Session s;
    lists::fresh();
    // 301 files found: rows 0 to 298 listed, row 299 the overflow total.
    for (int r = 0; r < SHOW_ENTRIES - 1; ++r) seltest::put_file(r, {path(r % 100), static_cast<uint32_t>(r + 1)});
    std::snprintf(showsize[299], SIZE_FIELD, "%s", "     777");
    show_num = 300;
    for (int r : {0, 150, 298}) std::strcat(showarr[r], " ***");
    CopyDeMark();
    ASSERT_EQ(show_num, 2);
    EXPECT_EQ(row_text(0), path(0));
    EXPECT_EQ(row_text(1), path(50));
    EXPECT_EQ(row_text(2), path(98));
    EXPECT_EQ(std::string(showsize[1]), "     151");
    EXPECT_EQ(std::string(showsize[2]), "     299");
    // Nothing is left behind to be counted with the marked files.
    for (int r = 3; r < SHOW_ENTRIES; ++r) {
        ASSERT_EQ(lists::trimmed(showarr[r]), "") << r;
        ASSERT_EQ(lists::trimmed(showsize[r]), "") << r;
    }
}

TEST(CopyDeMark, NoMarkedRowEmptiesTheList) {
    Session s;
    lists::fresh();
    seltest::put_files({{path(1), 1}, {path(2), 2}});
    CopyDeMark();
    EXPECT_EQ(show_num, -1);
    EXPECT_EQ(lists::trimmed(showarr[0]), "");
}

// ---------------------------------------------------------------- helpers

TEST(StrComp, ComparesARangeWithOrWithoutCase) {
    struct Case {
        const char *a, *b;
        int16_t from, to, second_from, fold, want;
    } cases[] = {
        {"ABC ***", "***", 5, 7, 1, 0, 0},   // the last three of a marked row
        {"ABC **", "***", 4, 6, 1, 0, 1},
        {"abc", "ABC", 1, 3, 1, 0, 1},
        {"abc", "ABC", 1, 3, 1, 1, 0},     // the second not lower case: the first made upper
        {"ABC", "abc", 1, 3, 1, 1, 0},     // the second lower case: the first made lower
        {"A1.", "a1.", 1, 3, 1, 1, 0},
        {"XABX", "AB", 2, 3, 1, 0, 0},     // from position 2 against position 1
        {"AB", "XXAB", 1, 2, 3, 0, 0},
        {"AB", "CD", 2, 1, 1, 0, 0},       // an empty range agrees
        {"[", "{", 1, 1, 1, 1, 1},         // not letters: no case to fold
    };
    for (const auto& c : cases) {
        comp_result = 7;
        StrComp(c.a, c.b, c.from, c.to, c.second_from, c.fold);
        EXPECT_EQ(comp_result, c.want) << c.a << " / " << c.b << " fold " << c.fold;
    }
}

TEST(FileActSize, CountsAtLeastOneWholeCluster) {
    cluster_size = 2048;
    struct Case {
        const char* field;
        int32_t want;
    } cases[] = {
        {"        ", 2048},      {"       1", 2048},     {"    2048", 2048},
        {"    2049", 4096},      {"99999999", 100001792}, {"********", 100001792},
    };
    for (const auto& c : cases) {
        int32_t got = -1;
        FileActSize(c.field, &got);
        EXPECT_EQ(got, c.want) << "'" << c.field << "'";
    }
    cluster_size = 512;
    int32_t got = 0;
    FileActSize("    1000", &got);
    EXPECT_EQ(got, 1024);
}

}  // namespace
