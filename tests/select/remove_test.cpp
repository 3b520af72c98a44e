// SPDX-License-Identifier: MIT
// The file removal on real files: every listed file deleted in row order
// with the list redrawn after each, a file DOS refuses kept on disk and in
// the list, files of a root directory, an empty list, the overflow row of a
// full list; and the page of the removal with its shorter clear.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "select/select.h"

namespace {

using lists::shown;
using seltest::row_text;
using seltest::Session;

// The fields of the location prompts as the erase flow leaves them.
void location(const char* dir, const char* sub) {
    std::strcpy(dr_spec, "C:");
    progtest::set_field(search_dir, dir, PATH_LEN);
    progtest::set_field(sub_dir, sub, PATH_LEN);
    fr_drive = 3;
}

// Rows 0 on hold the paths; show_num is the last one.
void list(const std::vector<std::string>& paths) {
    for (std::size_t i = 0; i < paths.size(); ++i) seltest::put_file(static_cast<int>(i), {paths[i], 1});
    show_num = static_cast<int16_t>(paths.size() - 1);
}

std::string cwd(int drive) {
    char buf[80];
    return pc::_getdcwd(drive, buf, sizeof buf) ? buf : "";
}

// What row 29 and the top left of the box show at each DOS call once the
// removal has put up its label: one pair per distinct sight, in order.
struct Watch {
    std::vector<std::pair<std::string, std::string>> seen;
    bool label = false;
    explicit Watch(Session& s) : s_(s) {
        s_.feed().on_dos_call = [this] {
            if (Session::text(29, 4, 19) != "Now Removing Files:") return;
            label = true;
            auto now = std::make_pair(lists::trimmed(Session::text(29, 24, 50)), shown(17, 4, 36));
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        };
    }
    ~Watch() { s_.feed().on_dos_call = nullptr; }

private:
    Session& s_;
};

TEST(RemoveFile, DeletesTheListedFilesAndKeepsTheOneDosRefuses) {
    lists::Screen screen;
    Session& s = screen.session;
    const auto& t = s.tree();
    for (const char* f : {"A.TXT", "RO.TXT", "Z.TXT", "KEEP.TXT"}) t.file(std::string("c/WORK/SUB/") + f, "x");
    t.chmod("c/WORK/SUB/RO.TXT", 0444);
    location("WORK", "SUB");
    list({"C:\\WORK\\SUB\\A.TXT", "C:\\WORK\\SUB\\RO.TXT", "C:\\WORK\\SUB\\Z.TXT"});

    {
        Watch w(s);
        std::string kept_message;
        s.then(progtest::after_look(
            [&] { kept_message = Session::text(29, 20, 42); }, progtest::type(" ")));
        RemoveFile();
        EXPECT_EQ(kept_message, "Files Not Removed: 1 - Press A Key . . . .");
        EXPECT_TRUE(w.label);
        // Each path on row 29 while it goes (the longer one that stayed
        // does not show through the next); after A is gone the list starts
        // again from its first row, with the read-only file at the top.
        const std::vector<std::pair<std::string, std::string>> want = {
            {"C:\\WORK\\SUB\\A.TXT", "C:\\WORK\\SUB\\A.TXT"},
            {"C:\\WORK\\SUB\\RO.TXT", "C:\\WORK\\SUB\\RO.TXT"},
            {"C:\\WORK\\SUB\\Z.TXT", "C:\\WORK\\SUB\\RO.TXT"},
        };
        EXPECT_EQ(w.seen, want);
    }

    EXPECT_FALSE(t.exists("c/WORK/SUB/A.TXT"));
    EXPECT_FALSE(t.exists("c/WORK/SUB/Z.TXT"));
    EXPECT_TRUE(t.exists("c/WORK/SUB/RO.TXT"));
    EXPECT_TRUE(t.exists("c/WORK/SUB/KEEP.TXT"));  // not listed: not touched
    EXPECT_EQ(lists::trimmed(showarr[0]), "");
    EXPECT_EQ(row_text(1), "C:\\WORK\\SUB\\RO.TXT");
    EXPECT_EQ(lists::trimmed(showarr[2]), "");
    EXPECT_EQ(show_num, 2);

    // The directory made current and shown; the list without the removed
    // files; row 29 cleared.
    EXPECT_EQ(pc::_getdrive(), 3);
    EXPECT_EQ(cwd(3), "C:\\WORK\\SUB");
    EXPECT_EQ(Session::text(15, 22, 11), "C:\\WORK\\SUB");
    EXPECT_EQ(shown(17, 4, 36), "C:\\WORK\\SUB\\RO.TXT");
    EXPECT_EQ(shown(18, 4, 36), "");
    EXPECT_TRUE(lists::row_clear(29, 4, 73));
    EXPECT_TRUE(s.feed().drained());
}

TEST(RemoveFile, WorksInTheRootDirectory) {
    lists::Screen screen;
    Session& s = screen.session;
    s.tree().file("c/ONE.TXT", "1");
    s.tree().file("c/TWO.TXT", "");
    s.tree().dir("c/WORK");
    pc::chdir("C:\\WORK");
    location("", "IGNORED");  // no directory: the root, whatever the sub field holds
    list({"C:\\ONE.TXT", "C:\\TWO.TXT"});
    RemoveFile();
    EXPECT_FALSE(s.tree().exists("c/ONE.TXT"));
    EXPECT_FALSE(s.tree().exists("c/TWO.TXT"));
    EXPECT_EQ(cwd(3), "C:\\");
    EXPECT_EQ(lists::trimmed(Session::text(15, 22, 20)), "C:\\");
    EXPECT_TRUE(lists::row_clear(29, 4, 73));
}

TEST(RemoveFile, AnEmptyListRemovesNothing) {
    lists::Screen screen;
    Session& s = screen.session;
    s.tree().file("c/WORK/A.TXT", "x");
    location("WORK", "");
    show_num = -1;
    RemoveFile();
    EXPECT_TRUE(s.tree().exists("c/WORK/A.TXT"));
    EXPECT_EQ(cwd(3), "C:\\WORK");
    EXPECT_EQ(Session::text(15, 22, 7), "C:\\WORK");
    EXPECT_TRUE(lists::row_clear(29, 4, 73));
}

TEST(RemoveFile, RemovesOnlyThe299ListedFilesOfAFullList) {
    lists::Screen screen;
    Session& s = screen.session;
    auto name = [](int i) {
        char t[16];
        std::snprintf(t, sizeof t, "F%03d.TXT", i);
        return std::string(t);
    };
    std::vector<std::string> paths;
    for (int i = 1; i <= 301; ++i) {
        s.tree().file("c/BIG/" + name(i), "x");
        if (i <= 299) paths.push_back("C:\\BIG\\" + name(i));
    }
    location("BIG", "");
    list(paths);
    show_num = 300;  // 301 files found
    std::snprintf(showsize[299], SIZE_FIELD, "%s", "       2");
    RemoveFile();
    for (int i = 1; i <= 299; ++i) ASSERT_FALSE(s.tree().exists("c/BIG/" + name(i))) << i;
    EXPECT_TRUE(s.tree().exists("c/BIG/" + name(300)));
    EXPECT_TRUE(s.tree().exists("c/BIG/" + name(301)));
    for (int r = 0; r < SHOW_ENTRIES; ++r) ASSERT_EQ(lists::trimmed(showarr[r]), "") << r;
    EXPECT_EQ(std::string(showsize[299]), "       2");
}

TEST(RemoveFile, NeverHandsAMarkOrAWildcardToTheDelete) {
    lists::Screen screen;
    Session& s = screen.session;
    s.tree().file("c/WORK/A.TXT", "x");
    s.tree().file("c/WORK/B.TXT", "x");
    location("WORK", "");
    list({"C:\\WORK\\A.TXT ***", "C:\\WORK\\*.TXT", "C:\\WORK\\B.TXT"});
    s.then(progtest::type(" "));  // "Files Not Removed: 2"
    RemoveFile();
    EXPECT_TRUE(s.feed().drained());
    EXPECT_TRUE(s.tree().exists("c/WORK/A.TXT"));
    EXPECT_FALSE(s.tree().exists("c/WORK/B.TXT"));
    EXPECT_EQ(row_text(0), "C:\\WORK\\A.TXT ***");
    EXPECT_EQ(row_text(1), "C:\\WORK\\*.TXT");
}

TEST(FilePage, ShowsTwoColumnsFromTheFirstRowAndClearsAboveRow28Only) {
    lists::Screen screen;
    std::vector<std::string> paths;
    for (int i = 0; i < 23; ++i) paths.push_back("C:\\LONGDIR1\\LONGDIR2\\LONGDIR3\\" + lists::numbered(i) + ".TXT");
    list(paths);
    // Something in the box above and below the line where the clear stops,
    // in column 40, between the two columns of text.
    pc::_setcolor(12);
    pc::_rectangle(pc::_GBORDER, 313, 420, 318, 436);
    env_page_num = 300;
    env_down = 0;
    FilePage(17, 27, 4, 41, 36);
    EXPECT_EQ(env_down, 0);
    EXPECT_EQ(env_page_num, 0);
    EXPECT_EQ(Session::pixel(313, 427), 0);
    EXPECT_EQ(Session::pixel(313, 428), 12);
    EXPECT_EQ(Session::pixel(316, 436), 12);
    // Items 0 to 10 in the first column, 11 to 21 in the second, each cut
    // to the width; item 22 is on no page of this call.
    EXPECT_EQ(shown(17, 4, 36), paths[0].substr(0, 36));
    EXPECT_EQ(shown(27, 4, 36), paths[10].substr(0, 36));
    EXPECT_EQ(shown(17, 41, 36), paths[11].substr(0, 36));
    EXPECT_EQ(shown(27, 41, 36), paths[21].substr(0, 36));
    EXPECT_TRUE(lists::row_clear(17, 40, 1));
    EXPECT_TRUE(lists::row_clear(26, 40, 1));

    // A blank row takes no place: the rows after it move up.
    StrBlank(showarr[0], 1, PATH_LEN);
    env_page_num = 300;
    FilePage(17, 27, 4, 41, 36);
    EXPECT_EQ(shown(17, 4, 36), paths[1].substr(0, 36));
    EXPECT_EQ(shown(27, 41, 36), paths[22].substr(0, 36));
}

}  // namespace
