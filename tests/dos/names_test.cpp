// SPDX-License-Identifier: MIT
// 8.3 names, DOS's cutting of typed names, wildcard matching and the stems of
// generated names.
#include <gtest/gtest.h>

#include "dos/names.h"

using namespace pc::dos;

TEST(Names, Valid83) {
    struct { const char* name; bool valid; } cases[] = {
        {"README.TXT", true}, {"readme.txt", true}, {"A", true}, {"ABCDEFGH.IJK", true},
        {"FOO~1.TXT", true}, {"$#&!.{}@", true},
        {"ABCDEFGHI", false},     // 9 name characters
        {"A.TEXT", false},        // 4 extension characters
        {"A.B.C", false},         // several dots
        {".profile", false},      // leading dot
        {"NAME.", false}, {"", false}, {"my file", false}, {"a+b", false}, {"a[1]", false},
        {"caf\xc3\xa9", false},   // non-ASCII
        {"semi;colon", false},
    };
    for (auto& c : cases) EXPECT_EQ(valid_83(c.name), c.valid) << c.name;
}

TEST(Names, CutTo83) {
    struct { const char* typed; bool wild; const char* result; } cases[] = {
        {"readme.txt", false, "README.TXT"},
        {"LongFileName.Text", false, "LONGFILE.TEX"},  // DOS cuts both parts
        {"dos", false, "DOS"}, {"name.", false, "NAME"},  // a dot with nothing after it goes
        {".", false, "."}, {"..", false, ".."},
        {"*.TXT", true, "*.TXT"}, {"a?c.doc", true, "A?C.DOC"},
        {"*.TXT", false, nullptr},  // wildcards only in patterns
        {"A.B.X", true, nullptr}, {".TXT", true, nullptr}, {"", false, nullptr},
        {"a b", false, nullptr}, {"x|y", false, nullptr},
        // Code page 437: small letters with a capital go up (\x82 = e acute,
        // \x90 its capital); those without one, and the blank at FFh, are refused.
        {"caf\x82.txt", false, "CAF\x90.TXT"}, {"\x81" "bung", false, "\x9A" "BUNG"},
        {"\x85t\x85", false, nullptr}, {"stra\xe1" "e", false, nullptr}, {"a\xff" "b", false, nullptr},
    };
    for (auto& c : cases) {
        auto r = cut_83(c.typed, c.wild);
        if (c.result) {
            ASSERT_TRUE(r.has_value()) << c.typed;
            EXPECT_EQ(*r, c.result) << c.typed;
        } else {
            EXPECT_FALSE(r.has_value()) << c.typed;
        }
    }
}

TEST(Names, WildcardsMatchWithinTheirPart) {
    struct { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "README.TXT", true}, {"*.*", "MAKEFILE", true}, {"*.*", ".", true},
        {"*.TXT", "A.TXT", true}, {"*.TXT", "A.TX", false},
        {"A*.*", "ABC.DOC", true}, {"A*.*", "BA.DOC", false},
        {"ABC*.*", "ABCDEFGH.X", true},
        {"A?C.DOC", "ABC.DOC", true}, {"A?C.DOC", "AC.DOC", false},
        {"A?.*", "A.X", true},        // '?' also matches the padding blank
        {"*", "MAKEFILE", true}, {"*", "A.TXT", false},  // no extension asked for
        {"*X.TXT", "ABC.TXT", true},  // '*' ends the name part: the X is never looked at
        {"README.TXT", "README.TXT", true}, {"README.TXT", "README.TX", false},
        {"T*.T*", "TEST.TMP", true}, {"T*.T*", "TEST.BAK", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(fcb_match(to_fcb(c.pattern), to_fcb(c.name)), c.match) << c.pattern << " " << c.name;
}

TEST(Names, GeneratedNames) {
    struct { const char* host; unsigned n; const char* alias; } cases[] = {
        {"My Documents", 1, "MYDOCU~1"},
        {"report.final.txt", 1, "REPORT~1.TXT"},
        {".bashrc", 1, "BASHRC~1"},
        {".config.json", 2, "CONFIG~2.JSO"},
        {"a+b=c.c", 1, "A_B_C~1.C"},
        {"caf\xc3\xa9.txt", 1, "CAF__~1.TXT"},
        {"verylongname.txt", 12, "VERYL~12.TXT"},
        {"...", 1, "_~1"},
    };
    for (auto& c : cases) EXPECT_EQ(alias_name(alias_stem(c.host), c.n), c.alias) << c.host;
}
