// SPDX-License-Identifier: MIT
// The pieces of the scan: the sort form of an entry, the search pattern and
// the transfer area, and the notice on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/program.h"

namespace {

using progtest::Session;

// A 51-byte entry as the scan writes it: the path, a zero byte, the rest of
// the sentinel and the zero at index 50.
std::string scanned(const std::string& path) {
    std::string e(51, '{');
    e[50] = '\0';
    e.replace(0, path.size(), path);
    if (path.size() < 50) e[path.size()] = '\0';
    return e;
}
std::string padded(const std::string& path, char last = ' ') {
    std::string e = path + std::string(51 - path.size(), ' ');
    e[50] = last;
    return e;
}

TEST(SortForm, AddSlashAppendsOneBackslashAndUnSlashTakesItAway) {
    const std::string p49 = "C:\\" + std::string(46, 'A');
    const std::string p50 = "C:\\" + std::string(47, 'A');
    struct Case {
        std::string in, added, back;  // 51 bytes each
    };
    const Case cases[] = {
        {scanned("C:\\"), "C:\\" + std::string("\0", 1) + std::string(47, ' '), padded("C:\\")},
        {scanned("C:\\DOS"), "C:\\DOS\\" + std::string("\0", 1) + std::string(43, ' '),
         padded("C:\\DOS")},
        {scanned(p49), p49 + "\\" + std::string("\0", 1), padded(p49)},
        {scanned(p50), p50 + std::string("\0", 1), padded(p50)},
        // A character in the last position itself gives way to the zero byte.
        {std::string(51, 'B'), std::string(50, 'B') + std::string("\0", 1), padded(std::string(50, 'B'))},
        // Blank, or blank after its terminator: the entry becomes empty.
        {std::string(51, ' '), std::string("\0", 1) + std::string(50, ' '), std::string(51, ' ')},
    };
    for (const Case& c : cases) {
        char e[ENTRY_LEN];
        std::memcpy(e, c.in.data(), ENTRY_LEN);
        AddSlash(e, ENTRY_LEN);
        EXPECT_EQ(std::string(e, ENTRY_LEN), c.added) << c.in;
        UnSlash(e, ENTRY_LEN);
        EXPECT_EQ(std::string(e, ENTRY_LEN), c.back) << c.in;
    }

    // The sentinel comes back as blanks; a root's backslash always stays.
    char e[ENTRY_LEN];
    std::memset(e, '{', 50);
    e[50] = 0;
    UnSlash(e, ENTRY_LEN);
    EXPECT_EQ(std::string(e, ENTRY_LEN), std::string(51, ' '));
    std::memcpy(e, "D:\\\\", 5);
    UnSlash(e, ENTRY_LEN);  // only the backslash after the root's goes
    EXPECT_EQ(std::string(e, 4), "D:\\ ");
}

TEST(SortForm, SortRetIsByteOrder) {
    EXPECT_LT(SortRet("C:\\DOS2\\", "C:\\DOS\\"), 0);
    EXPECT_LT(SortRet("C:\\DOS\\SUB\\", "C:\\DOS_X\\"), 0);
    EXPECT_GT(SortRet("{{{{", "Z:\\"), 0);
    EXPECT_EQ(SortRet("C:\\A\\", "C:\\A\\"), 0);
}

TEST(TransferArea, SetDtaBuildsThePatternAndGetDtaThePath) {
    Session s;
    pc::REGS in{}, out{};
    pc::SREGS sr{};
    in.h.ah = 0x2F;
    pc::intdosx(&in, &out, &sr);
    const uint8_t* dta = sr.es + out.x.bx;

    const std::string p50 = "C:\\" + std::string(47, 'A');
    std::memcpy(dir[0], "C:\\", 4);
    std::memcpy(dir[1], "C:\\DOS", 7);
    std::memcpy(dir[2], p50.c_str(), 51);
    SetDTA(99);
    EXPECT_EQ(ptr, dta);
    EXPECT_STREQ(search_ptr, "*.*");
    SetDTA(1);
    EXPECT_STREQ(search_ptr, "C:\\DOS\\*.*");
    SetDTA(2);
    EXPECT_EQ(std::string(search_ptr), p50 + "\\*.*");
    EXPECT_EQ(search_ptr, search_pattern);
    SetDTA(75);  // no such entry: the current directory
    EXPECT_STREQ(search_ptr, "*.*");

    // A record whose name is ended by a blank; under the root no backslash.
    uint8_t record[64] = {};
    std::memcpy(record + 0x1E, "SUB XYZ", 8);
    ptr = record;
    GetDTA(5, 1, 3);
    EXPECT_STREQ(filepath[5], "C:\\DOS\\SUB");
    EXPECT_STREQ(dir_sub[3], "C:\\DOS\\SUB");
    GetDTA(6, 0, -1);  // listed only
    EXPECT_STREQ(filepath[6], "C:\\SUB");
    EXPECT_STREQ(dir_sub[3], "C:\\DOS\\SUB");
    GetDTA(7, 2, 4);  // no room left: cut at 50, never past the entry
    EXPECT_EQ(std::string(filepath[7]), p50);
    GetDTA(191, 0, 0);  // outside the sorted entries: nothing
    EXPECT_EQ(std::string(filepath[191], ENTRY_LEN), std::string(ENTRY_LEN, '\0'));
    ptr = nullptr;
}

TEST(ResetEnv, ShowsTheNoticeAtColumnNineteenInTheHighlight) {
    Session s;
    ResetEnv(2, 29);
    EXPECT_EQ(Session::text(29, 19, 44), "Now Updating New Directory Information . . .");
    EXPECT_EQ(Session::text(29, 18, 1), " ");
    EXPECT_EQ(Session::text(29, 63, 1), " ");
    int lit = 0;
    for (int y = 28 * 16; y < 29 * 16; ++y)
        for (int x = 18 * 8; x < 62 * 8; ++x) {
            const uint8_t p = Session::pixel(x, y);
            ASSERT_TRUE(p == 0 || p == 15) << x << "," << y;
            lit += p == 15;
        }
    EXPECT_GT(lit, 0);
}

}  // namespace
