// SPDX-License-Identifier: MIT
// The ordered file list: path collation, the letter and DOS-character
// look-ups, ordered insertion with the size fields, right-justification,
// cluster rounding and the running count on the progress line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files.h"

namespace {

using filetest::empty_list;
using filetest::entries;
using filetest::entry;
using filetest::size_field;
using progtest::Session;

// A 50-character blank-padded field with its zero byte, as the list keeps.
std::string field50(const std::string& text) {
    std::string f = text;
    f.resize(PATH_LEN, ' ');
    return f;
}

int16_t compare(const std::string& a, const std::string& b, int16_t from = 1, int16_t to = PATH_LEN,
                int16_t second_from = 1) {
    const std::string fa = field50(a), fb = field50(b);
    comp_HL_result = 99;
    StrCompHL(fa.c_str(), fb.c_str(), from, to, second_from);
    return comp_HL_result;
}

TEST(StrCompHL, CollatesPaths) {
    struct Case {
        const char* first;
        const char* second;
        int16_t want;
    };
    const Case cases[] = {
        {"C:\\D\\A.TXT", "C:\\D\\A1.TXT", -1},    // a dot is below a digit
        {"C:\\D\\AB.TXT", "C:\\D\\ABC.TXT", -1},  // ... and below a letter
        {"C:\\D\\ab.txt", "C:\\D\\AB.TXT", 0},    // letters without regard to case
        {"C:\\D\\a.TXT", "C:\\D\\B.TXT", -1},     // a < B although 'a' > 'B' in codes
        {"C:\\D\\Z.TXT", "C:\\D\\b.TXT", 1},
        {"C:\\DOS\\SUB", "C:\\DOSX", -1},         // the backslash sorts first
        {"C:\\DOS\\SUB", "C:\\DOS.X", -1},        // ... also below the dot
        {"ABC", "ABCD", -1},                      // a blank ends a text
        {"ABC;X", "ABCD", -1},                    // ... and so does ';'
        {"A1", "AA", -1},                         // digits below letters
        {"A_", "A-", 1},                          // other pairs by their codes
        {"A=", "AA", -1},                         // DOS character, then by codes
        {"A\x80", "AA", -1},                      // codes from 80h up are negative
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        EXPECT_EQ(compare(c.first, c.second), c.want);
        EXPECT_EQ(compare(c.second, c.first), c.want == 0 ? 0 : -c.want);
    }
    // The compared range: a prefix of the first text, and the second text
    // from a later position.
    EXPECT_EQ(compare("ABCX", "ABCY", 1, 3), 0);
    EXPECT_EQ(compare("ABCX", "ABCY", 1, 4), -1);
    EXPECT_EQ(compare("XYZ", "..XYZ", 1, 3, 3), 0);
    EXPECT_EQ(compare("XYZ", "..XYW", 1, 3, 3), 1);
}

TEST(StrCompHL, StopsAtTheTerminatorOfShortTexts) {
    // Zero-terminated texts without their blank padding: the end reads as a
    // blank, so nothing beyond either text is looked at (ASan watches).
    const char* a = "AB";
    const char* b = "ABC";
    StrCompHL(a, b, 1, PATH_LEN, 1);
    EXPECT_EQ(comp_HL_result, -1);
    StrCompHL(b, a, 1, PATH_LEN, 1);
    EXPECT_EQ(comp_HL_result, 1);
    StrCompHL(a, a, 1, PATH_LEN, 1);
    EXPECT_EQ(comp_HL_result, 0);
}

TEST(CharDecDosChk, LookUpLettersAndPathCharacters) {
    int16_t r = 99;
    EXPECT_EQ(CharDec('a', &r), 'a');
    EXPECT_EQ(r, 'a');
    EXPECT_EQ(CharDec('Z', &r), 'Z');
    for (char c : {'1', '.', ' ', '\0', '@', '[', '`', '{', '\x84'}) {
        r = 99;
        EXPECT_EQ(CharDec(c, &r), 0) << int(c);
        EXPECT_EQ(r, 0);
    }
    const std::string dos = ":\\=;>*.?";
    for (int i = 0; i < 8; ++i) {
        r = 99;
        EXPECT_EQ(DosChk(dos[i], &r), i);
        EXPECT_EQ(r, i);
    }
    for (char c : {'A', '/', '<', ' ', '\0'}) {
        r = 99;
        EXPECT_EQ(DosChk(c, &r), -1) << int(c);
        EXPECT_EQ(r, -1);
    }
}

TEST(BumpChar, RightJustifiesInTheField) {
    struct Case {
        const char* text;
        int16_t width;
        char fill;
        const char* want;
    };
    const Case cases[] = {
        {"0", 8, ' ', "        "},     // zero shows as blank
        {"12345678", 8, ' ', "12345678"},
        {"42", 8, ' ', "      42"},
        {"7", 3, '.', "..7"},
        {"", 3, ' ', "   "},
        {"00", 3, ' ', " 00"},          // only the text "0" is zero
        {"123456789", 8, ' ', "********"},  // does not fit: stars, no digit lost
        {"1000", 3, ' ', "***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        std::strcpy(buf, c.text);
        BumpChar(buf, c.width, c.fill);
        EXPECT_STREQ(buf, c.want);
        if (std::strlen(c.text) <= static_cast<std::size_t>(c.width)) {
            EXPECT_EQ(buf[c.width + 1], '#') << "nothing written after the terminator";
        }
    }
}

TEST(FileAccumSize, RoundsUpToWholeClusters) {
    struct Case {
        int32_t cluster;
        uint32_t size;
        int32_t adds;
    };
    const Case cases[] = {
        {2048, 0, 0},       {2048, 1, 2048},     {2048, 2048, 2048}, {2048, 2049, 4096},
        {512, 1025, 1536},  {65536, 1, 65536},   {32768, 100000, 131072},
        {0, 1000, 1000},    // no cluster size: the file counts as its own size
        {-512, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cluster) + "/" + std::to_string(c.size));
        cluster_size = c.cluster;
        file_size = c.size;
        int32_t total = 100;
        FileAccumSize(&total);
        EXPECT_EQ(total, 100 + c.adds);
    }
    // A total that would pass 32 bits stays at the largest figure.
    cluster_size = 4096;
    file_size = 0xFFFFFFFFu;
    int32_t total = 5;
    FileAccumSize(&total);
    EXPECT_EQ(total, INT32_MAX);
}

class FileList : public ::testing::Test {
protected:
    void SetUp() override {
        empty_list();
        show_num = 0;
    }
    // Enters a file as the search does: its size, then EnvArray.
    void add(const char* dir, const char* name, uint32_t size) {
        file_size = size;
        EnvArray(dir, name, PATH_LEN, &show_num);
    }
    Session s;
};

TEST_F(FileList, KeepsEntriesInPathOrderWithTheirSizes) {
    add("C:\\DATA", "ZED.TXT", 5);
    add("C:\\DATA", "A1.TXT", 11);
    add("C:\\DATA", "abc.txt", 0);
    add("C:\\DATA", "A.TXT", 1);
    add("C:\\DATA", "AB.TXT", 22);
    add("C:\\DATA", "ABC.TXT", 33);  // equal to abc.txt: the newer goes first
    add("C:\\DATA", "B", 4);
    EXPECT_EQ(show_num, 7);
    EXPECT_EQ(entries(6), (std::vector<std::string>{
                              "C:\\DATA\\A.TXT", "C:\\DATA\\A1.TXT", "C:\\DATA\\AB.TXT",
                              "C:\\DATA\\ABC.TXT", "C:\\DATA\\abc.txt", "C:\\DATA\\B",
                              "C:\\DATA\\ZED.TXT"}));
    const std::vector<std::string> sizes = {"       1", "      11", "      22", "      33",
                                            "        ", "       4", "       5"};
    for (int r = 0; r < 7; ++r) EXPECT_EQ(size_field(r), sizes[r]) << r;
    // Every row keeps its full width: blanks up to 50, the zero byte after.
    EXPECT_EQ(showarr[0][PATH_LEN], 0);
    EXPECT_EQ(std::string(showarr[0] + 13, PATH_LEN - 13), std::string(PATH_LEN - 13, ' '));
    EXPECT_EQ(entry(7), "");
}

TEST_F(FileList, JoinsARootWithoutADoubledBackslashAndLeavesOutEntriesTooLong) {
    add("C:\\", "ROOT.TXT", 1);
    EXPECT_EQ(entry(0), "C:\\ROOT.TXT");

    empty_list();
    show_num = 0;
    const std::string deep = "C:\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') + "\\" +
                             std::string(8, 'C') + "\\" + std::string(8, 'D') + "\\EEEEE";  // 45
    // Cut to 50 characters the path would name another file: it stays out.
    add(deep.c_str(), "LONGNAME.TXT", 1);
    EXPECT_EQ(entry(0), "");
    EXPECT_EQ(show_num, 0);
    add(deep.c_str(), "NAME", 1);  // fits
    EXPECT_EQ(entry(0), deep + "\\NAME");
    EXPECT_EQ(show_num, 1);
    EXPECT_EQ(showarr[0][PATH_LEN], 0);
    // A directory with trailing blanks, as a blank-padded field holds it.
    empty_list();
    show_num = 0;
    add("C:\\DATA     ", "X.TXT", 1);
    EXPECT_EQ(entry(0), "C:\\DATA\\X.TXT");
}

TEST_F(FileList, SizeFieldsOverflowRowAndRunningCount) {
    struct Case {
        uint32_t size;
        const char* want;
    };
    const Case cases[] = {{0, "        "},          {1234, "    1234"},
                          {99999999, "99999999"},   {100000000, "********"},
                          {0xFFFFFFFFu, "********"}};
    for (const Case& c : cases) {
        file_size = c.size;
        FileShow(3);
        EXPECT_EQ(size_field(3), c.want) << c.size;
    }

    // The overflow row adds up from blanks; a sum that no longer fits stays
    // stars.
    file_size = 10;
    FileShow(299);
    EXPECT_EQ(size_field(299), "      10");
    file_size = 0;
    FileShow(299);
    EXPECT_EQ(size_field(299), "      10");
    file_size = 99999989;
    FileShow(299);
    EXPECT_EQ(size_field(299), "99999999");
    file_size = 1;
    FileShow(299);
    EXPECT_EQ(size_field(299), "********");
    file_size = 1;
    FileShow(299);
    EXPECT_EQ(size_field(299), "********");
    EXPECT_EQ(entry(299), "");

    // The count, the file being entered included, at row 29, column 71 in
    // hwin; what does not fit three characters shows as stars.
    const std::pair<int16_t, const char*> counts[] = {{0, "  1"}, {298, "299"}, {299, "300"},
                                                      {998, "999"}, {999, "***"}};
    for (const auto& [before, want] : counts) {
        show_num = before;
        FileShow(5);
        EXPECT_EQ(Session::text(29, 71, 3), want) << before;
    }
    show_num = 41;
    FileShow(5);
    EXPECT_EQ(Session::text(29, 70, 5), "  42 ");
    EXPECT_TRUE(filetest::cell_has_colour(29, 72, hwin));
    EXPECT_TRUE(filetest::cell_has_colour(29, 73, hwin));
}

TEST_F(FileList, RefusesAnEntryWhenTheListedRowsAreFull) {
    for (int r = 0; r < 299; ++r) {
        std::snprintf(showarr[r], ENTRY_LEN, "%-50s", ("C:\\F" + std::to_string(1000 + r)).c_str());
    }
    show_num = 299;
    add("C:\\", "A.TXT", 7);
    EXPECT_EQ(comp_HL_result, 0);
    EXPECT_EQ(show_num, 299);
    EXPECT_EQ(entry(0), "C:\\F1000");
    EXPECT_EQ(entry(299), "");
    EXPECT_EQ(size_field(299), "        ");
}

TEST_F(FileList, InsertsAtTheRightRowOfAFullerList) {
    // Names in a scrambled order end up sorted, each with its own size.
    for (int i = 0; i < 120; ++i) {
        const int n = (i * 37) % 120 + 100;
        std::string name = "F";
        name += std::to_string(n);
        name += ".TXT";
        add("D:\\X", name.c_str(), static_cast<uint32_t>(n));
    }
    ASSERT_EQ(show_num, 120);
    for (int r = 0; r < 120; ++r) {
        EXPECT_EQ(entry(r), "D:\\X\\F" + std::to_string(100 + r) + ".TXT");
        EXPECT_EQ(size_field(r), "     " + std::to_string(100 + r));
    }
}

}  // namespace
