// SPDX-License-Identifier: MIT
// The directory list and its selection: the item array built from a real
// scan of the session's drive, then picks by keys (arrows, pages, letters,
// the letters that share the extended keys' codes) and by clicks (on the
// text, beside it, on blank rows, above and below the list, both buttons).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lists/lists.h"
#include "support/capture.h"

namespace {

using lists::framed;
using progtest::after_look;
using progtest::click_cell;
using progtest::Input;
using progtest::key;
using progtest::Session;
using progtest::type;
namespace keys = progtest::keys;

const char kHelp[] = "Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC";

// Paths below the session's c directory. Together with the drive's root they make the 18 items of
// kOrder.
const std::vector<std::string> kTopDirs = {"ALPHA",   "ALPHA/ONE", "ALPHA/TWO", "BETA",  "CHARLIE", "DELTA",
                                           "DELTA/X", "ECHO",      "FOXTROT",   "GOLF",  "HOTEL",   "INDIA",
                                           "JULIET",  "KILO",      "LIMA",      "MIKE",  "NOVEMBER"};

// The directory list of that tree, in the scan's order: two pages, items 0
// to 10 and 11 to 17.
const std::vector<std::string> kOrder = {
    "C:\\",        "C:\\ALPHA",   "C:\\ALPHA\\ONE", "C:\\ALPHA\\TWO", "C:\\BETA",   "C:\\CHARLIE",
    "C:\\DELTA",   "C:\\DELTA\\X", "C:\\ECHO",      "C:\\FOXTROT",    "C:\\GOLF",   "C:\\HOTEL",
    "C:\\INDIA",   "C:\\JULIET",  "C:\\KILO",       "C:\\LIMA",       "C:\\MIKE",   "C:\\NOVEMBER",
};

// A session whose C: holds the directories above, scanned into the
// directory list.
struct Picker {
    lists::Screen screen;
    // The directories must exist before SetDosPath scans the drive, so they are made first. What
    // the scan writes to the standard error is captured and dropped.
    explicit Picker(bool mouse = true) : screen(mouse) {
        for (const auto& d : kTopDirs) screen.session.tree().dir("c/" + d);
        dos_dir[0] = 0;
        SetDosEnv();
        support::capture_stderr();
        SetDosPath("C:\\*.*");
        support::captured_stderr();
    }
    Session& session() { return screen.session; }
    // As the shell starts the selection: the list built, its first page
    // shown by the listing in display-only form, the top item current.
    void start() {
        dir_switch = 3;
        std::strcpy(dos_func_code_sav, "7");
        std::strcpy(dos_func_code, "9");
        EnvShowBuild();
        env_page_num = 0;
        ShowDir();
        // The selection starts from rw and cl, so they are set last: row 17, column 4 is the first
        // cell of the page's top item.
        rw = 17;
        cl = 4;
    }
    // Page, row and column are handed over by address, so the globals hold the picked position
    // afterwards and chosen() can work from them.
    void select() { ShowItemSelect(17, 27, 4, 0, 50, &env_page_num, &rw, &cl); }
    // env_page_num is the index of the item on row 17, so the item under the highlight lies rw -
    // 17 further on: page 11 with row 18 gives item 12, C:\INDIA.
    std::string chosen() const { return showarr[env_page_num + rw - 17]; }
};

TEST(DirectoryList, BuildsTheItemsFromTheScannedTree) {
    Picker p;
    lists::fresh();
    for (int i = 0; i < SHOW_ENTRIES; ++i) std::memset(showarr[i], 'X', ENTRY_LEN);  // left by an earlier list
    EnvShowBuild();
    // show_num is the index of the last item, not the count: 17 for 18 items.
    ASSERT_EQ(show_num, static_cast<int16_t>(kOrder.size() - 1));
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        const std::string& path = kOrder[i];
        EXPECT_EQ(std::string(showarr[i]), path) << i;
        EXPECT_EQ(std::string(showarr[i] + path.size() + 1, PATH_LEN - path.size() - 1),
                  std::string(PATH_LEN - path.size() - 1, ' '))
            << i << ": blank behind the terminator";
        EXPECT_EQ(showarr[i][PATH_LEN], 0);
    }
    // The rows behind the last item must lose their X filling as well, or a shorter list would
    // keep the tail of a longer one.
    for (int i = static_cast<int>(kOrder.size()); i < SHOW_ENTRIES; ++i)
        ASSERT_EQ(std::string(showarr[i], ENTRY_LEN), std::string(PATH_LEN, ' ').append(1, '\0')) << i;
}

TEST(DirectoryList, TakesOnlyEntriesWithADriveColon) {
    Session s;
    lists::fresh();
    std::memset(filepath, 0, sizeof filepath);  // entry 191 stays as never written
    // Pads the text with blanks and puts no terminator right behind it, so EnvShowBuild has to
    // find the end of the path itself.
    auto set = [](int i, const std::string& text) {
        std::memset(filepath[i], ' ', PATH_LEN);
        std::memcpy(filepath[i], text.data(), text.size());
        filepath[i][PATH_LEN] = 0;
    };
    // The filler has no drive colon either, so the entries not set below must drop out of the
    // list.
    for (int i = 0; i < FILEPATH_SORTED; ++i) set(i, std::string(50, '{'));
    set(0, "D:\\");
    set(1, "D:\\GAMES");
    set(2, "GARBAGE");
    const std::string full = "D:\\" + std::string(47, 'L');  // all 50 characters in use
    set(3, full);
    EnvShowBuild();
    // GARBAGE is skipped without leaving a gap: entries 0, 1 and 3 become items 0, 1 and 2.
    EXPECT_EQ(show_num, 2);
    EXPECT_STREQ(showarr[0], "D:\\");
    EXPECT_STREQ(showarr[1], "D:\\GAMES");
    // A path of 50 characters leaves no room for blanks; its terminator is the last byte of the
    // entry.
    EXPECT_EQ(std::string(showarr[2], ENTRY_LEN), full + '\0');
    EXPECT_EQ(std::string(showarr[3], ENTRY_LEN), std::string(PATH_LEN, ' ') + '\0');
}

TEST(DirectorySelect, ShowsTheHelpAndTheFirstPageHighlightedWhileItWaits) {
    Picker p;
    p.start();
    EXPECT_EQ(dir_switch, 1);  // display only: back without a key
    EXPECT_EQ(Session::text(15, 76, 3), " 18");
    // select() returns only once a key or click ends it, so the look at the waiting screen is
    // queued beforehand, ahead of the Enter that ends the wait.
    p.session().then(after_look(
        [] {
            EXPECT_EQ(Session::text(29, 12, 57), kHelp);
            EXPECT_EQ(lists::column(), std::vector<std::string>(kOrder.begin(), kOrder.begin() + 11));
            EXPECT_TRUE(framed(17, 4, 3, hwin));
        },
        key(keys::Enter)));
    p.select();
    // A drained feed shows that the Enter was taken, and with it that the checks in the lambda had
    // their turn.
    EXPECT_TRUE(p.session().feed().drained());
    EXPECT_TRUE(lists::row_clear(29, 4, 74));  // help line gone
    EXPECT_EQ(lists::column()[0], "C:\\");     // the list stays for the shell to read
}

struct Pick {
    const char* what;
    std::vector<Input> inputs;
    // 1 for a choice, 0 for a cancel.
    int16_t ilen;
    const char* chosen;
    int16_t rw;
    // Index of the item on row 17 when the selection returns.
    int16_t page;
};

std::vector<Input> downs(int n) { return std::vector<Input>(static_cast<std::size_t>(n), key(keys::Down)); }
// Takes a by value, so the caller's list stays as it was and calls can be nested.
std::vector<Input> plus(std::vector<Input> a, const std::vector<Input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DirectorySelect, KeysAndClicksPickOrCancel) {
    const Input enter = key(keys::Enter);
    const Pick picks[] = {
        {"Enter at once: the root", {enter}, 1, "C:\\", 17, 0},
        {"PgDn, Enter: first item of page two", {key(keys::PgDn), enter}, 1, "C:\\HOTEL", 17, 11},
        {"Q pages like PgDn", {type("Q"), enter}, 1, "C:\\HOTEL", 17, 11},
        {"I pages back like PgUp, wrapping to the last page", {type("I"), enter}, 1, "C:\\DELTA\\X", 17, 7},
        {"PgUp on the first page", {key(keys::PgUp), enter}, 1, "C:\\DELTA\\X", 17, 7},
        {"Down three times", plus(downs(3), {enter}), 1, "C:\\ALPHA\\TWO", 20, 0},
        {"P and H move like Down and Up", {type("P"), type("P"), type("P"), type("H"), enter}, 1, "C:\\ALPHA\\ONE", 19, 0},
        {"Up on the first row: previous page, its first item", {key(keys::Up), enter}, 1, "C:\\DELTA\\X", 17, 7},
        {"Down past the last row: next page", plus(downs(11), {enter}), 1, "C:\\HOTEL", 17, 11},
        {"Down on the last directory: the first page",
         plus({key(keys::PgDn)}, plus(downs(7), {enter})), 1, "C:\\", 17, 0},
        {"Right and Left (and M, K) stay in one column",
         {key(keys::Down), key(keys::Right), key(keys::Left), type("M"), type("K"), enter}, 1, "C:\\ALPHA", 18, 0},
        {"d jumps to the first D directory", {type("d"), enter}, 1, "C:\\DELTA", 17, 6},
        {"D does the same", {type("D"), enter}, 1, "C:\\DELTA", 17, 6},
        {"a blank jumps back to the root", {key(keys::PgDn), type(" "), enter}, 1, "C:\\", 17, 0},
        {"z after every name: the root", {key(keys::Down), type("z"), enter}, 1, "C:\\", 17, 0},
        {"other keys do nothing", {type("1"), key(keys::F1), type("~"), enter}, 1, "C:\\", 17, 0},
        {"ESC cancels", {key(keys::Down), key(keys::Esc)}, 0, "C:\\ALPHA", 18, 0},
        {"both buttons cancel", {click_cell(20, 5, 3)}, 0, "C:\\", 17, 0},
        {"a click on the text chooses at once", {click_cell(20, 8)}, 1, "C:\\ALPHA\\TWO", 20, 0},
        {"a click on the last character", {key(keys::Down), click_cell(17, 6)}, 1, "C:\\", 17, 0},
        {"a click left of the text, on a list row", {click_cell(19, 2)}, 1, "C:\\ALPHA\\ONE", 19, 0},
        {"the right button clicks too", {click_cell(22, 5, 2)}, 1, "C:\\CHARLIE", 22, 0},
        {"a click right of a short path is ignored", {key(keys::Down), click_cell(17, 7), enter}, 1, "C:\\ALPHA", 18,
         0},
        {"a click on a blank row is ignored", {key(keys::PgDn), click_cell(25, 5), enter}, 1, "C:\\HOTEL", 17, 11},
        {"a click above the list pages back", {click_cell(16, 10), enter}, 1, "C:\\DELTA\\X", 17, 7},
        {"a click below the list pages forward", {click_cell(28, 10), enter}, 1, "C:\\HOTEL", 17, 11},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.what);
        Picker p;
        p.start();
        // Everything is queued before the single call of select(). Picks that end in a click have
        // no Enter, so the return itself shows that the click was enough.
        for (const Input& in : pick.inputs) p.session().then(in);
        p.select();
        EXPECT_TRUE(p.session().feed().drained());
        EXPECT_EQ(ilen, pick.ilen);
        EXPECT_EQ(rw, pick.rw);
        EXPECT_EQ(cl, 4);
        EXPECT_EQ(env_page_num, pick.page);
        EXPECT_EQ(p.chosen(), pick.chosen);
        // The highlight must be as wide as the chosen path, not as the whole row.
        EXPECT_TRUE(framed(rw, 4, static_cast<int>(std::strlen(pick.chosen)), hwin));
        EXPECT_TRUE(lists::row_clear(29, 4, 74));
    }
}

TEST(DirectorySelect, AClickMovesTheHighlightOffTheOldItem) {
    Picker p;
    p.start();
    p.session().then(click_cell(21, 5));
    p.select();
    EXPECT_EQ(p.chosen(), "C:\\BETA");
    EXPECT_TRUE(framed(21, 4, 7, hwin));
    EXPECT_TRUE(framed(17, 4, 3, bclr));
}

TEST(DirectorySelect, KeysAloneWithoutAMouse) {
    Picker p(false);
    p.start();
    // PgDn also takes the highlight back to row 17, so the last Down ends on row 18 of page 11,
    // item 12. Had row 18 been kept, the result would be item 13, C:\JULIET.
    p.session().then(key(keys::Down)).then(key(keys::PgDn)).then(key(keys::Down)).then(key(keys::Enter));
    p.select();
    EXPECT_EQ(ilen, 1);
    EXPECT_EQ(p.chosen(), "C:\\INDIA");
    // 13 is the code of Enter, still in ch when the selection returns.
    EXPECT_EQ(ch, 13);
}

}  // namespace
