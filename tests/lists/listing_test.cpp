// SPDX-License-Identifier: MIT
// The directory listing: listing lines of real files in the session's tree
// (name, size, date and time of the last write), the overflow row, the
// count and space figures, display only, the paging loop by keys and
// clicks, and the empty list; PathFile's split of a path.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "lists/lists.h"

namespace {

using lists::column;
using lists::framed;
using lists::shown;
using progtest::after_look;
using progtest::click_cell;
using progtest::Input;
using progtest::key;
using progtest::Session;
using progtest::type;
namespace keys = progtest::keys;

const char kPaging[] = "PgUp , PgDn , or ESC To End";
const char kNoFiles[] = "There Were No Files Found ! - ESC To Continue";

// A file list row as the search leaves it: the full path padded to 50 and
// the size right-justified in 8 (blank for 0).
void put_row(int r, const std::string& path, unsigned long size) {
    lists::put(r, path);
    showarr[r][path.size()] = ' ';  // file rows are padded, not cut
    char text[16];
    std::snprintf(text, sizeof text, "%8lu", size);
    if (size == 0) std::strcpy(text, "        ");
    std::memcpy(showsize[r], text, 9);
}

// A local time as the host's ctime writes it, without its line break.
std::string host_ctime(std::time_t t) { return std::string(std::ctime(&t), 24); }

std::time_t local(int year, int mon, int day, int h, int m, int s) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

struct Listing : ::testing::Test, lists::Screen {
    // A file of `size` bytes last written at `when` (even seconds: the
    // directory entry keeps two-second steps).
    void file(const std::string& rel, std::size_t size, std::time_t when) {
        session.tree().file("c/" + rel, std::string(size, 'x'));
        utimbuf times{when, when};
        ASSERT_EQ(::utime(session.tree().path("c/" + rel).c_str(), &times), 0);
    }
    static std::string row(int r) { return showarr[r]; }
};

TEST_F(Listing, RewritesEachRowIntoNameSizeAndTimeOfTheLastWrite) {
    const std::time_t t1 = local(2021, 3, 14, 15, 26, 52), t2 = local(1994, 11, 2, 8, 5, 0);
    file("WORK/README.TXT", 1234, t1);
    file("WORK/EMPTY.DAT", 0, t2);
    put_row(0, "C:\\WORK\\EMPTY.DAT", 0);
    put_row(1, "C:\\WORK\\GONE.TXT", 77);  // listed, then removed behind the program's back
    put_row(2, "C:\\WORK\\README.TXT", 1234);
    show_num = 2;
    dir_switch = 3;
    ShowDir();
    //                  1-12          14-21        24-47
    EXPECT_EQ(row(0), "EMPTY.DAT" + std::string(14, ' ') + host_ctime(t2));
    EXPECT_EQ(row(1), "GONE.TXT           77");
    EXPECT_EQ(row(2), "README.TXT       1234  " + host_ctime(t1));
    for (int r = 0; r < 3; ++r) {
        const std::size_t n = row(r).size();
        EXPECT_EQ(std::string(showarr[r] + n + 1, PATH_LEN - n - 1), std::string(PATH_LEN - n - 1, ' ')) << r;
        EXPECT_EQ(showarr[r][PATH_LEN], 0);
    }
    EXPECT_EQ(row(3), std::string(PATH_LEN, ' '));  // rows past the list untouched
    // Display only: back at once with the list on the screen.
    EXPECT_EQ(dir_switch, 1);
    EXPECT_EQ(shown(17), row(0));
    EXPECT_EQ(shown(19), row(2));
    EXPECT_EQ(Session::text(15, 61, 18), "Files Found:     3");
    EXPECT_EQ(env_page_num, 0);
}

TEST_F(Listing, ShownUnchangedWhenTheCodeIsNine) {
    put_row(0, "C:\\WORK\\A.TXT", 5);
    show_num = 0;
    std::strcpy(dos_func_code, "9");
    dir_switch = 3;
    ShowDir();
    EXPECT_EQ(std::string(showarr[0], ENTRY_LEN), "C:\\WORK\\A.TXT" + std::string(37, ' ') + '\0');
    EXPECT_EQ(shown(17), "C:\\WORK\\A.TXT");
}

TEST_F(Listing, TheOverflowRowShowsOnlyItsTotal) {
    // 301 files found: rows 0 to 298 and the overflow row 299.
    for (int r = 0; r < SHOW_ENTRIES - 1; ++r) put_row(r, "C:\\F" + std::to_string(r) + ".TXT", 10);
    lists::put(299, "");
    std::memcpy(showsize[299], "    5000", 9);
    show_num = 300;
    dir_switch = 3;
    ShowDir();
    EXPECT_EQ(row(298), "F298.TXT           10");
    EXPECT_EQ(row(299), std::string(13, ' ') + "    5000");
    EXPECT_EQ(Session::text(15, 76, 3), "301");
    // The last page shows the total under the size column.
    env_page_num = 297;
    env_down = 1;
    EnvPage(17, 27, 4, 0, 50);
    EXPECT_EQ(shown(19), std::string(17, ' ') + "5000");
}

TEST_F(Listing, CountAndSpaceFigures) {
    struct Case {
        int16_t show_num;
        uint32_t bytes;
        const char* count;
        const char* size;
    };
    const Case cases[] = {
        {0, 0, "  1", "         "},  // before any space total: blank
        {29, 4096, " 30", "     4096"},
        {298, 123456789, "299", "123456789"},
        {999, 4294967295u, "***", "*********"},  // more than the cells hold
    };
    for (const Case& c : cases) {
        lists::fresh();
        std::strcpy(dos_func_code, "9");
        lists::put_items(lists::numbered_items(30));
        show_num = c.show_num;
        from_copy_bytes = c.bytes;
        pc::_settextposition(29, 66);
        writString("XXXXXXXXX", htclr, page);  // the search's progress line
        dir_switch = 3;
        ShowDir();
        EXPECT_EQ(Session::text(15, 76, 3), c.count) << c.show_num;
        EXPECT_EQ(Session::text(29, 61, 4), "Size");
        EXPECT_EQ(Session::text(29, 66, 9), c.size) << c.bytes;
    }
}

// ---------------------------------------------------------------- paging

struct Paging : Listing {
    // 30 files: three of each letter A to J, so that a letter jump has
    // somewhere to go.
    void SetUp() override {
        for (int i = 0; i < 30; ++i) put_row(i, "C:\\X\\" + name(i), 0);
        show_num = 29;
    }
    static std::string name(int i) { return std::string(1, char('A' + i / 3)) + std::to_string(i) + ".TXT"; }
    // A look that the page starts with item i and shows no highlight.
    static std::function<void()> top_is(int i) {
        return [i] {
            EXPECT_EQ(shown(17), name(i));
            EXPECT_TRUE(framed(17, 4, static_cast<int>(name(i).size()), bclr));
        };
    }
};

TEST_F(Paging, KeysAndClicksTurnAndJumpUntilEsc) {
    session.then(after_look(
                     [] {
                         EXPECT_EQ(Session::text(13, (80 - 27) / 2 + 1, 27), kPaging);
                         EXPECT_EQ(shown(17), name(0));
                         EXPECT_EQ(shown(27), name(10));
                     },
                     key(keys::PgDn)))
        .then(after_look(top_is(11), type("Q")))        // Q is PgDn's code
        .then(after_look(top_is(22), key(keys::PgDn)))  // past the end: the first page
        .then(after_look(top_is(0), key(keys::PgUp)))   // before the start: the last eleven
        .then(after_look(top_is(19), type("I")))        // I is PgUp's code
        .then(after_look(top_is(8), click_cell(28, 30)))  // below the list: forward
        .then(after_look(top_is(19), click_cell(16, 30)))  // above the list: back
        .then(after_look(top_is(8), click_cell(20, 5)))    // on the list: nothing
        .then(after_look(top_is(8), type("d")))            // the first D name
        .then(after_look(top_is(9), type("G")))
        .then(after_look(top_is(18), type(" ")))  // a blank: from the top
        .then(after_look(top_is(0), key(keys::F1)))  // ignored
        .then(after_look(top_is(0), key(keys::Esc)));
    ShowDir();
    EXPECT_TRUE(session.feed().drained());
    EXPECT_EQ(dir_switch, 0);
    EXPECT_TRUE(lists::box_clear());
    EXPECT_TRUE(lists::row_clear(13, 13, 54));
    EXPECT_EQ(row(0), "A0.TXT");  // the rows keep their listing lines
}

TEST_F(Paging, BothButtonsEndTheListing) {
    session.then(click_cell(20, 20, 3));
    ShowDir();
    EXPECT_TRUE(session.feed().drained());
    EXPECT_EQ(dir_switch, 0);
    EXPECT_TRUE(lists::box_clear());
}

TEST_F(Paging, KeysAloneWithoutAMouse) {
    lists::Screen keyboard(false);
    for (int i = 0; i < 30; ++i) put_row(i, "C:\\X\\" + name(i), 0);
    show_num = 29;
    keyboard.session.then(key(keys::PgDn)).then(after_look(top_is(11), key(keys::Esc)));
    ShowDir();
    EXPECT_TRUE(keyboard.session.feed().drained());
    EXPECT_EQ(dir_switch, 0);
}

// ---------------------------------------------------------------- no files

TEST_F(Listing, AnEmptyListShowsTheNoFilesText) {
    pc::_settextposition(15, 76);
    writString("123", hwin, page);  // the count of an earlier list
    pc::_settextposition(20, 4);
    writString("OLD LINE", htclr, page);
    show_num = -1;
    dir_switch = 3;
    ShowDir();
    EXPECT_EQ(dir_switch, 1);
    EXPECT_EQ(Session::text(22, 18, 45), kNoFiles);
    EXPECT_EQ(shown(20), "");
    EXPECT_EQ(Session::text(15, 76, 3), "   ");
}

TEST_F(Listing, AnEmptyListWaitsForEscWithoutThePagingText) {
    show_num = -1;
    session.then(after_look(
        [] {
            EXPECT_EQ(Session::text(22, 18, 45), kNoFiles);
            EXPECT_TRUE(lists::row_clear(13, 13, 54));
        },
        key(keys::Esc)));
    ShowDir();
    EXPECT_TRUE(session.feed().drained());
    EXPECT_EQ(dir_switch, 0);
    EXPECT_TRUE(lists::box_clear());
}

// ---------------------------------------------------------------- PathFile

TEST(PathFile, SplitsAtTheLastBackslash) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\DOS\\COMMAND.COM", "C:\\DOS", "COMMAND.COM"},
        {"C:\\A.TXT", "C:", "A.TXT"},
        {"C:\\DIR\\", "C:\\DIR", ""},
        {"\\X", "", "X"},
        {"NAME.TXT", "", ""},  // no backslash: nothing either side
        {"", "", ""},
    };
    for (const Case& c : cases) {
        char directory[ENTRY_LEN], name[ENTRY_LEN];
        std::memset(directory, '#', sizeof directory);
        std::memset(name, '#', sizeof name);
        PathFile(c.path, directory, name);
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

}  // namespace
