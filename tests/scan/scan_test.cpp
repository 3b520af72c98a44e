// SPDX-License-Identifier: MIT
// The directory tree scan on real drive trees: order, sentinels, what is left
// out, the limits of the tables, and the drive and directory afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/capture.h"

namespace {

namespace fs = std::filesystem;
using progtest::Session;

const std::string kSentinel = std::string(50, '{') + '\0';

std::string entry(int i) { return std::string(filepath[i], ENTRY_LEN); }
std::string padded(const std::string& path) { return path + std::string(50 - path.size(), ' ') + '\0'; }

// The path of a scanned entry, padding dropped.
std::string path_of(int i) {
    std::string s(filepath[i], PATH_LEN);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The list as the scan left it: entries 0 to show_num - 1.
std::vector<std::string> listed() {
    std::vector<std::string> v;
    for (int i = 0; i < show_num; ++i) v.push_back(path_of(i));
    return v;
}

// The sort key of a path: a backslash appended, except to the root.
std::string key(const std::string& p) { return p.size() == 3 ? p : p + "\\"; }

// Every directory of a host drive tree (names as DOS shows them, so the test
// trees use upper-case 8.3 names), in the order the list must have.
std::vector<std::string> expected(const Session& s, const std::string& drive_dir, char letter) {
    std::vector<std::string> v{std::string(1, letter) + ":\\"};
    const fs::path base = s.tree().path(drive_dir);
    for (auto& e : fs::recursive_directory_iterator(base)) {
        if (!e.is_directory()) continue;
        std::string rel = fs::relative(e.path(), base).string();
        std::replace(rel.begin(), rel.end(), '/', '\\');
        v.push_back(v[0] + rel);
    }
    std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return key(a) < key(b); });
    return v;
}

// Entries show_num to 190 are the sentinel, entry 191 was never written.
void expect_tail_untouched() {
    for (int i = show_num; i < FILEPATH_SORTED; ++i) ASSERT_EQ(entry(i), kSentinel) << i;
    EXPECT_EQ(std::string(filepath[FILEPATH_SORTED], ENTRY_LEN), std::string(ENTRY_LEN, '\0'));
}

// What the whole screen shows, to see that a scan leaves it alone.
std::string screen() {
    std::string t;
    for (int r = 1; r <= 30; ++r) t += Session::text(r, 1, 80);
    return t;
}

class Scan : public ::testing::Test {
protected:
    void SetUp() override {
        dos_dir[0] = 0;
        SetDosEnv();
    }
    void scan(const char* root_pattern = "C:\\*.*") {
        support::capture_stderr();
        SetDosPath(root_pattern);
        note = support::captured_stderr();
    }
    Session s;
    std::string note;
};

TEST_F(Scan, EachDirectoryIsFollowedByItsSubtreeInByteOrder) {
    for (const char* d : {"c/DOS/SUB", "c/DOS2", "c/DOSA", "c/DOS_X", "c/.HIDDEN/IN"}) s.tree().dir(d);
    s.tree().file("c/DOS/FILE.TXT", "x");
    s.tree().file("c/README", "x");
    scan();
    EXPECT_EQ(listed(), (std::vector<std::string>{"C:\\", "C:\\DOS2", "C:\\DOSA", "C:\\DOS",
                                                  "C:\\DOS\\SUB", "C:\\DOS_X"}));
    EXPECT_EQ(show_num, 6);
    EXPECT_EQ(entry(3), padded("C:\\DOS"));
    expect_tail_untouched();
    EXPECT_EQ(scan_dropped, 0);
    EXPECT_EQ(note, "");
}

TEST_F(Scan, ADriveWithoutDirectoriesListsTheRootAlone) {
    s.tree().file("c/ONLY.TXT", "x");
    scan();
    EXPECT_EQ(show_num, 1);
    EXPECT_EQ(entry(0), padded("C:\\"));
    expect_tail_untouched();
}

TEST_F(Scan, ADirectoryTheUserCannotWriteIsListedWithItsSubtree) {
    s.tree().dir("c/RO/BELOW");
    s.tree().dir("c/RW/BELOW");
    s.tree().chmod("c/RO", 0555);  // still 10h: read-only is for files
    scan();
    EXPECT_EQ(listed(), (std::vector<std::string>{"C:\\", "C:\\RO", "C:\\RO\\BELOW", "C:\\RW",
                                                  "C:\\RW\\BELOW"}));
    expect_tail_untouched();
}

// Four levels of 5, 75, 75 and 35 directories: 190 and the root.
void make_191(const Session& s) {
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 15; ++b) {
            const int n = a * 15 + b;
            std::string p = "c/A" + std::to_string(a) + "/B" + std::to_string(b) + "/C" + std::to_string(n);
            if (n < 35) p += "/D" + std::to_string(n);
            s.tree().dir(p);
        }
}

TEST_F(Scan, ExactlyOneHundredNinetyOneDirectoriesFillTheList) {
    make_191(s);
    scan();
    EXPECT_EQ(show_num, 191);
    EXPECT_EQ(listed(), expected(s, "c", 'C'));
    EXPECT_EQ(filepath[190][1], ':');  // no sentinel left
    EXPECT_EQ(std::string(filepath[FILEPATH_SORTED], ENTRY_LEN), std::string(ENTRY_LEN, '\0'));
    EXPECT_EQ(scan_dropped, 0);
    EXPECT_EQ(note, "");
}

// What a full or cut list must still be: real directories, each after its
// parent, in list order, nothing past the tables.
void expect_consistent(const Session& s, char letter, const std::string& drive_dir) {
    const auto v = listed();
    std::set<std::string> seen;
    for (std::size_t i = 0; i < v.size(); ++i) {
        ASSERT_LE(v[i].size(), 50u);
        ASSERT_EQ(v[i].substr(0, 3), std::string(1, letter) + ":\\");
        if (i == 0) {
            EXPECT_EQ(v[i].size(), 3u);
        } else {
            EXPECT_LT(key(v[i - 1]), key(v[i]));
            EXPECT_TRUE(seen.count(v[i].substr(0, v[i].rfind('\\')).size() == 2
                                       ? v[0]
                                       : v[i].substr(0, v[i].rfind('\\'))))
                << v[i] << " without its parent";
            std::string rel = v[i].substr(3);
            std::replace(rel.begin(), rel.end(), '\\', '/');
            EXPECT_TRUE(fs::is_directory(s.tree().path(drive_dir + "/" + rel))) << v[i];
        }
        seen.insert(v[i]);
        ASSERT_EQ(filepath[i][PATH_LEN], 0);
    }
    for (int i = show_num; i < FILEPATH_SORTED; ++i) ASSERT_EQ(entry(i), kSentinel) << i;
    EXPECT_EQ(std::string(filepath[FILEPATH_SORTED], ENTRY_LEN), std::string(ENTRY_LEN, '\0'));
}

TEST_F(Scan, AHugeTreeFillsTheListAndTellsTheHostOnly) {
    for (int a = 0; a < 50; ++a)
        for (int b = 0; b < 99; ++b) s.tree().dir("c/T" + std::to_string(a) + "/S" + std::to_string(b));
    ResetEnv(2, 29);
    const std::string before = screen();
    scan();
    EXPECT_EQ(show_num, 191);
    expect_consistent(s, 'C', "c");
    EXPECT_GT(scan_dropped, 0);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(note.rfind("dirassist: directory list of C: is full at 191 directories; the rest of "
                         "the tree is left out", 0), 0u) << note;
    EXPECT_EQ(note.back(), '\n');
    EXPECT_EQ(note.find('\n'), note.size() - 1);  // one line per scan
}

TEST_F(Scan, BeyondSeventyFiveOnOneLevelDirectoriesAreListedButNotWalked) {
    for (int a = 0; a < 80; ++a) s.tree().dir("c/L" + std::to_string(a) + "/SUB");
    scan();
    // All 80 of the first level, and the level below 75 of them.
    EXPECT_EQ(show_num, 1 + 80 + 75);
    expect_consistent(s, 'C', "c");
    int top = 0;
    for (const auto& p : listed()) top += p.size() > 3 && p.find('\\', 3) == std::string::npos;
    EXPECT_EQ(top, 80);
    EXPECT_EQ(scan_dropped, 5);
    EXPECT_EQ(note, "dirassist: directory list of C: 5 directories beyond 75 on one level are "
                    "listed without their subdirectories\n");
}

TEST_F(Scan, PathsLongerThanFiftyCharactersAreLeftOutWithTheirSubtrees) {
    // C:\ and five names of 8 make 47 characters; "\CC" reaches 50.
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE";
    s.tree().dir("c/" + deep + "/CC");
    s.tree().dir("c/" + deep + "/CCC/BELOW");
    scan();
    std::string at50 = "C:\\" + deep + "\\CC";
    std::replace(at50.begin(), at50.end(), '/', '\\');
    ASSERT_EQ(at50.size(), 50u);
    EXPECT_EQ(show_num, 7);
    EXPECT_EQ(path_of(6), at50);
    EXPECT_EQ(entry(6), at50 + '\0');
    expect_consistent(s, 'C', "c");
    EXPECT_EQ(scan_dropped, 1);
    EXPECT_EQ(note, "dirassist: directory list of C: 1 path longer than 50 characters left out\n");
}

TEST_F(Scan, ALinkLoopEndsAtTheLimits) {
    s.tree().dir("c/A/B");
    s.tree().link("..", "c/A/B/UP");  // C:\A\B\UP is C:\A again
    scan();
    expect_consistent(s, 'C', "c");
    EXPECT_GE(show_num, 3);
    // Where the kernel follows links beneath the drive the loop goes on
    // until the paths reach 50 characters; otherwise the link is not listed.
    if (show_num > 3) {
        std::string all;
        for (const auto& p : listed()) all += "  " + p + "\n";
        EXPECT_GT(scan_dropped, 0) << "the loop stopped short of the length limit; listed:\n" << all;
    }
    for (const auto& p : listed()) EXPECT_LE(p.size(), 50u);
}

TEST_F(Scan, ASecondScanOfAnotherDriveReplacesTheList) {
    make_191(s);
    s.tree().dir("d/ONE/TWO");
    scan();
    ASSERT_EQ(show_num, 191);
    scan("D:\\*.*");
    EXPECT_EQ(listed(), (std::vector<std::string>{"D:\\", "D:\\ONE", "D:\\ONE\\TWO"}));
    expect_tail_untouched();
}

TEST_F(Scan, TheStartDriveAndDirectoryAreCurrentAfterwards) {
    s.tree().dir("c/WORK");
    s.tree().dir("d/X/Y");
    ASSERT_EQ(pc::chdir("C:\\WORK"), 0);
    SetDosEnv();
    ASSERT_STREQ(cur_dir, "C:\\WORK");
    scan("D:\\*.*");
    EXPECT_EQ(show_num, 3);
    EXPECT_EQ(pc::_getdrive(), 3);
    char cwd[64];
    ASSERT_NE(pc::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "C:\\WORK");
    EXPECT_STREQ(cur_dir, "C:\\WORK");
}

}  // namespace
