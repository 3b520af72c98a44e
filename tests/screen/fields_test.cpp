// SPDX-License-Identifier: MIT
// The fixed-width string field operations on their edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dirassist.h"

namespace {

// Takes n bytes by count, so zero bytes inside the field and the bytes behind it are compared too.
std::string bytes(const char* f, int n) { return std::string(f, n); }

TEST(StringFields, BlankWritesBlanksAndATerminator) {
    char f[60];
    std::memset(f, 'x', sizeof f);
    StrBlank(f, 1, 50);
    // Positions count from 1: 1 to 50 are offsets 0 to 49, so the zero byte lands at offset 50.
    EXPECT_EQ(bytes(f, 51), std::string(50, ' ') + '\0');
    EXPECT_EQ(f[51], 'x');

    std::memset(f, 'x', sizeof f);
    StrBlank(f, 3, 2);  // first past last: only the zero byte, at first
    EXPECT_EQ(bytes(f, 4), std::string("xx\0x", 4));
}

TEST(StringFields, CopyPutsAZeroAfterTheLastCopied) {
    struct Case {
        const char* src;
        int16_t first, last, at;
        std::string want;  // destination bytes from position 1
    };
    // An expected string with a zero byte in it carries its length, as a bare literal would end
    // there. The dots in the last case are the fill before position 3, left alone.
    const Case cases[] = {
        {"ABCDEFG", 3, 5, 1, std::string("CDE\0", 4)},
        {"7", 1, 1, 1, std::string("7\0", 2)},
        {"ABC", 2, 1, 1, std::string("\0", 1)},        // nothing copied: zero at `at`
        {"ABCDEF", 1, 2, 3, std::string("..AB\0", 5)},  // copied to positions 3 and 4
    };
    for (const Case& c : cases) {
        char dst[20];
        std::memset(dst, '.', sizeof dst);
        StrCopy(dst, c.src, c.first, c.last, c.at);
        EXPECT_EQ(bytes(dst, static_cast<int>(c.want.size())), c.want) << c.src;
    }
}

TEST(StringFields, TermAndFindLengthSkipBlanksAndZeros) {
    struct Case {
        std::string field;  // 50 positions
        int16_t n;
        int16_t term_last, find_last;
        int zero_at;  // offset StrTerm puts its zero byte at
    };
    // A string longer than 50 would make the subtraction wrap to a huge count.
    auto pad = [](std::string s) { return s + std::string(50 - s.size(), ' '); };
    // The two differ on a blank field: StrTerm gives -1, FindLength 0, the same as for a single
    // character. With n = 2 the C of "ABC" does not count, and the zero byte takes its place at
    // offset 2.
    const Case cases[] = {
        {pad("AB"), 50, 1, 1, 2},
        {pad(std::string("A\0", 2)), 50, 0, 0, 1},
        {pad(""), 50, -1, 0, 0},
        {pad("A"), 50, 0, 0, 1},
        {pad("ABC"), 0, -1, 0, 0},
        {pad("ABC"), 2, 1, 1, 2},
    };
    for (const Case& c : cases) {
        char f[52];
        std::memcpy(f, c.field.data(), 50);
        f[50] = 0;
        int16_t found = 99;
        FindLength(f, &found, c.n);
        EXPECT_EQ(found, c.find_last) << c.field;
        int16_t last = 99;
        StrTerm(f, c.n, &last);
        EXPECT_EQ(last, c.term_last) << c.field;
        EXPECT_EQ(f[c.zero_at], 0) << c.field;
    }
}

TEST(StringFields, TermThenUnTermRestoresAPaddedField) {
    char f[52];
    std::memcpy(f, "C:\\DOS", 6);
    std::memset(f + 6, ' ', 44);
    f[50] = 0;
    const std::string before = bytes(f, 51);
    int16_t last = 0;
    // The zero byte replaces the blank at offset 6. UnTerm turns it back into a blank, while the
    // terminator at offset 50 stays.
    StrTerm(f, 50, &last);
    EXPECT_STREQ(f, "C:\\DOS");
    UnTerm(f, 50);
    EXPECT_EQ(bytes(f, 51), before);
    UnTerm(f, 0);  // nothing to do
    EXPECT_EQ(bytes(f, 51), before);
}

TEST(StringFields, BlankCheck) {
    struct Case {
        std::string f;
        int16_t n;
        int16_t flag;
    };
    // A zero byte counts as non-blank here, unlike in StrTerm. With n zero or negative even "x"
    // passes as blank.
    const Case cases[] = {
        {"     ", 5, 1}, {"   x ", 5, 0}, {"   x ", 3, 1}, {std::string("  \0  ", 5), 5, 0},
        {"x", 0, 1},     {"x", -3, 1},
    };
    for (const Case& c : cases) {
        int16_t flag = 7;
        StrBlankCheck(c.f.data(), c.n, &flag);
        EXPECT_EQ(flag, c.flag) << '"' << c.f << "\" n=" << c.n;
    }
}

// Upper case as the DOS layer makes names: the code page's small letters
// with a capital take it (é, ü, ñ), those without one stay (â, ß), so that a
// field shows the name that will be made.
TEST(StringFields, UpCaseAsNamesAreMade) {
    char path[] = "a:\\dos\\x.bat";
    ToUpCase(path);
    EXPECT_STREQ(path, "A:\\DOS\\X.BAT");
    char mixed[] = "zZ 09 \x82\x81\xa4\x83\xe1\xe9~{";
    ToUpCase(mixed);
    EXPECT_STREQ(mixed, "ZZ 09 \x90\x9a\xa5\x83\xe1\xe9~{");
    char empty[] = "";
    ToUpCase(empty);
    EXPECT_STREQ(empty, "");
}

}  // namespace
