// SPDX-License-Identifier: MIT
// PathBuild and DriveDirSub: tables of paths built and split, with guard
// bytes behind every buffer to catch a write past its capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "prompts/prompts.h"

namespace {

using prompts::blank_field;

// No path in these tests contains this character, so a byte that still holds it counts as not
// written.
constexpr char kGuard = '#';

TEST(PathBuild, AppendsOneComponentAndCutsTrailingBlanks) {
    struct Case {
        const char* path;
        const char* part;
        const char* want;
        // One less than the length of the finished path: "C:\DOS" has 6 characters and gives 5,
        // and an empty result gives -1.
        int16_t want_ilen;
    } cases[] = {
        {"", "C:", "C:", 1},
        {"C:", "DOS                                               ", "C:\\DOS", 5},
        {"C:", "     ", "C:\\", 2},  // a blank part after the drive: its root
        {"C:\\DOS", "A", "C:\\DOS\\A", 7},
        {"", "   ", "", -1},
        {"C:\\DOS", "SUB  DIR  ", "C:\\DOS\\SUB  DIR", 14},  // inner blanks stay
        {"C:\\", "SUB", "C:\\SUB", 5},  // a root's own backslash separates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + '" + c.part + "'");
        char path[WORK_BUF];
        std::strcpy(path, c.path);
        // No case expects 99, so a call that left ilen alone would fail the check below.
        ilen = 99;
        EXPECT_EQ(PathBuild(path, c.part, WORK_LEN), 0);
        EXPECT_STREQ(path, c.want);
        EXPECT_EQ(ilen, c.want_ilen);
    }
}

TEST(PathBuild, RefusesAResultBeyondTheCapacityAndWritesNothing) {
    struct Case {
        const char* path;
        const char* part;
        // Counts characters without the terminator: "C:\DOS", a backslash and "ABCDEFGH" are 6 + 1
        // + 8 = 15, which fits 15 and is refused at 14.
        int16_t cap;
        bool fits;
    } cases[] = {
        {"C:\\DOS", "ABCDEFGH", 15, true},     // exactly the capacity
        {"C:\\DOS", "ABCDEFGH", 14, false},    // one over
        {"C:", "DOS                                               ", 6, true},  // blanks do not count
        {"", "ABC", 2, false},
        {"", "   ", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.part + " cap " + std::to_string(c.cap));
        char buf[WORK_BUF + 8];
        std::memset(buf, kGuard, sizeof buf);
        std::strcpy(buf, c.path);
        // Built with an explicit length, so the copy runs past the terminator and takes in the
        // guard bytes as well.
        const std::string before(buf, sizeof buf);
        ilen = 99;
        const int16_t r = PathBuild(buf, c.part, c.cap);
        if (c.fits) {
            EXPECT_EQ(r, 0);
            const std::size_t len = std::strlen(buf);
            EXPECT_LE(len, static_cast<std::size_t>(c.cap));
            // Starts behind the terminator of the longer of the old and new paths, as both may
            // have overwritten guards. For "C:" and the padded "DOS" that is index 7, so copying
            // the part's blanks first and cutting them afterwards would fail here too.
            for (std::size_t i = std::max(len, std::strlen(c.path)) + 1; i < sizeof buf; ++i)
                ASSERT_EQ(buf[i], kGuard) << "byte " << i;
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(std::string(buf, sizeof buf), before);  // unchanged, also behind
            // A refusal must leave ilen as it was, not only the buffer.
            EXPECT_EQ(ilen, 99);
        }
    }
}

// Fields of the given widths with guard bytes behind their terminators.
struct Split {
    // Two characters, the terminator and four guard bytes.
    char drv[3 + 4];
    char dirf[PATH_LEN + 1 + 4];
    char subf[PATH_LEN + 1 + 4];
    int16_t dirlen, sublen;

    // The arrays are sized for PATH_LEN, so a test may pass smaller widths but not larger ones; a
    // larger one would use up the guard bytes.
    Split(int16_t dl = PATH_LEN, int16_t sl = PATH_LEN) : dirlen(dl), sublen(sl) {
        std::memset(drv, kGuard, sizeof drv);
        std::memset(dirf, kGuard, sizeof dirf);
        std::memset(subf, kGuard, sizeof subf);
    }
    void run(const char* path) { DriveDirSub(path, drv, dirf, subf, dirlen, sublen); }
    bool guards_intact() const {
        for (std::size_t i = 3; i < sizeof drv; ++i)
            if (drv[i] != kGuard) return false;
        // The index equal to the width may hold the terminator, so the guards begin one later.
        // With a width of 4, indexes 5 to 54 are checked.
        for (std::size_t i = static_cast<std::size_t>(dirlen) + 1; i < sizeof dirf; ++i)
            if (dirf[i] != kGuard) return false;
        for (std::size_t i = static_cast<std::size_t>(sublen) + 1; i < sizeof subf; ++i)
            if (subf[i] != kGuard) return false;
        return true;
    }
};

std::string sep(int i) { return std::string(sep_dir[i]); }

// Fills the shared table with text that is neither blank nor expected, so an entry the split fails
// to reset shows up. The terminator in the last byte keeps each entry readable as a string.
void fill_sep_dir() {
    for (auto& e : sep_dir) {
        std::memset(e, 'Z', ENTRY_LEN);
        e[ENTRY_LEN - 1] = 0;
    }
}

TEST(DriveDirSub, SplitsDriveFirstDirectoryRestAndLevels) {
    struct Case {
        const char* path;
        const char* drv;   // nullptr: blank
        const char* dirf;  // nullptr: blank
        const char* subf;  // nullptr: blank
        // The entries expected from index 0 on. The first directory is not among them:
        // "C:\DOS\A\B" puts DOS in dirf and leaves A and B here.
        std::vector<std::string> levels;
    } cases[] = {
        {"C:\\DOS\\A\\B", "C:", "DOS", "A\\B", {"A", "B"}},
        {"C:\\DOS", "C:", "DOS", nullptr, {}},
        {"D:\\", "D:", "", nullptr, {}},  // a root: no directory
        {"C:", "C:", "", nullptr, {}},
        {"DOS\\A\\B", nullptr, nullptr, nullptr, {}},  // no colon
        {"", nullptr, nullptr, nullptr, {}},
        {"C:\\A\\B  \\C", "C:", "A", "B  \\C", {"B", "C"}},  // names cut after their text
        {"C:\\A\\B\\\\C\\", "C:", "A", "B\\\\C\\", {"B", "C"}},  // empty names take no entry
        // Eight levels below the first directory: the table holds six, the
        // last one the rest of the path.
        {"C:\\D\\1\\2\\3\\4\\5\\6\\7\\8", "C:", "D", "1\\2\\3\\4\\5\\6\\7\\8",
         {"1", "2", "3", "4", "5", "6\\7\\8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fill_sep_dir();
        Split sp;
        sp.run(c.path);
        // A null expectation asks for a field of blanks, while "" asks for a terminator in the
        // first byte, so the table keeps a path without a colon apart from a root.
        if (c.drv) EXPECT_STREQ(sp.drv, c.drv);
        else EXPECT_TRUE(blank_field(sp.drv, 2));
        if (c.dirf) EXPECT_STREQ(sp.dirf, c.dirf);
        else EXPECT_TRUE(blank_field(sp.dirf, PATH_LEN));
        if (c.subf) EXPECT_STREQ(sp.subf, c.subf);
        else EXPECT_TRUE(blank_field(sp.subf, PATH_LEN));
        // Goes through the whole table, not just the expected levels, because the entries behind
        // the last level must come back blank.
        for (int i = 0; i < SEP_DIR_ENTRIES; ++i) {
            if (i < static_cast<int>(c.levels.size())) EXPECT_EQ(sep(i), c.levels[i]) << i;
            else EXPECT_TRUE(blank_field(sep_dir[i], PATH_LEN)) << "entry " << i;
        }
        EXPECT_TRUE(sp.guards_intact());
    }
}

// The widths cut only the fields: LONGDIR becomes "LONG" and the rest stops at "SUB1\S". The
// levels still come from the full path, so SUB2 and SUB3 arrive whole although subf has no room
// for them.
TEST(DriveDirSub, StaysWithinNarrowFieldsAndKeepsLevelsWhole) {
    Split sp(4, 6);
    sp.run("C:\\LONGDIR\\SUB1\\SUB2\\SUB3");
    EXPECT_STREQ(sp.drv, "C:");
    EXPECT_STREQ(sp.dirf, "LONG");
    EXPECT_STREQ(sp.subf, "SUB1\\S");
    EXPECT_EQ(sep(0), "SUB1");
    EXPECT_EQ(sep(1), "SUB2");
    EXPECT_EQ(sep(2), "SUB3");
    EXPECT_TRUE(sp.guards_intact());

    // A level longer than an entry is cut at its 50 characters.
    const std::string longname(60, 'N');
    // The ten characters beyond the entry are dropped and not carried into the next one, so entry
    // 1 is "B". The rest of the path, 62 characters, is also too long for subf, which the guard
    // check covers.
    Split wide;
    wide.run(("C:\\A\\" + longname + "\\B").c_str());
    EXPECT_EQ(sep(0), longname.substr(0, PATH_LEN));
    EXPECT_EQ(sep(1), "B");
    EXPECT_TRUE(wide.guards_intact());
}

// The table is not refilled between the two calls, since the first split itself supplies the
// leftovers.
TEST(DriveDirSub, ADeepSplitLeavesNoLevelForTheNextShallowOne) {
    Split sp;
    sp.run("C:\\A\\1\\2\\3\\4\\5\\6");
    // Stops the test if the first split did not reach the last entry, as the blank checks below
    // would then prove nothing about it.
    ASSERT_EQ(sep(5), "6");
    sp.run("C:\\A\\X");
    EXPECT_EQ(sep(0), "X");
    for (int i = 1; i < SEP_DIR_ENTRIES; ++i) EXPECT_TRUE(blank_field(sep_dir[i], PATH_LEN)) << i;
}

}  // namespace
