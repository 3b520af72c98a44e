// SPDX-License-Identifier: MIT
// Host names in code page 437 on fresh trees: which UTF-8 names show as
// themselves (upper-cased where the code page has the capital), that the
// name shown reaches its own file in every call, that names made through
// DOS land on the host in UTF-8, and which names keep generated names.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/tree.h"

using namespace pc::dos;
using dostest::Tree;
using dostest::machine_for;

namespace {

// The names find-first/next gives for files and directories (not . and ..).
std::set<std::string> shown(Machine& m, const std::string& pattern = "*.*") {
    std::set<std::string> out;
    uint8_t dta[64] = {};
    for (Err e = m.find_first(pattern, 0x37, dta); e == Err::None; e = m.find_next(dta))
        if (dta[kDtaName] != '.') out.insert(reinterpret_cast<char*>(dta + kDtaName));
    return out;
}

std::string read_all(Machine& m, const std::string& dos) {
    auto h = m.open(dos, 0);
    if (!h.ok()) {
        std::string error = "<";
        error += std::to_string(static_cast<int>(h.err));
        error += ">";
        return error;
    }
    char buf[64] = {};
    auto n = m.read(h.value, buf, sizeof buf);
    m.close(h.value);
    return std::string(buf, n.value);
}

}  // namespace

// Each host name alone in its own directory, and the DOS name it shows as
// (code page 437 bytes: \x90 = É, \x9A = Ü, \x99 = Ö, \x8F = Å, \x9C = £).
TEST(Cp437, WhichHostNamesShowAsThemselves) {
    struct { const char* host; const char* dos; } cases[] = {
        {"caf\xc3\xa9.txt", "CAF\x90.TXT"},              // café.txt
        {"\xc3\x9c" "bung", "\x9A" "BUNG"},              // Übung
        {"\xc3\xbc" "bung", "\x9A" "BUNG"},              // übung
        {"sm\xc3\xb6rg\xc3\xa5s", "SM\x99RG\x8FS"},      // smörgås
        {"m\xc3\xbcllerei.txt", "M\x9ALLEREI.TXT"},      // 8 characters in 9 bytes
        {"\xc2\xa3" "5.txt", "\x9C" "5.TXT"},            // £5.txt: no case at all
        {"\xc3\xb1" "and\xc3\xba", "__AND_~1"},                  // ñandú: ú has no capital
        {"na\xc3\xafve.txt", "NA__VE~1.TXT"},            // naïve: ï has no capital
        {"stra\xc3\x9f" "e", "STRA__~1"},                // straße
        {"\xc3\xa0.txt", "__~1.TXT"},                    // à.txt
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", "______~1.TXT"},  // not in code page 437
        {"caf\xe9.txt", "CAF_~1.TXT"},                   // Latin-1, not UTF-8
        {"caf\xc3.txt", "CAF_~1.TXT"},                   // cut sequence
        {"caf\xc1\xa9.txt", "CAF__~1.TXT"},              // overlong form
        {"\xed\xa0\x80.txt", "___~1.TXT"},               // a surrogate
        {"caf\xc3\xa9t\xc3\xa9ria", "CAF__T~1"},         // cafétéria: 9 characters
        {"a\xc2\xa0" "b", "A__B~1"},                     // the no-break space
    };
    Tree t;
    int i = 0;
    for (const auto& c : cases) t.file("c/D" + std::to_string(i++) + "/" + c.host, c.host);
    auto m = machine_for(t);
    i = 0;
    for (const auto& c : cases) {
        std::string dir = "D";
        dir += std::to_string(i++);
        dir += "\\";
        const std::set<std::string> want = {c.dos};
        EXPECT_EQ(shown(*m, dir + "*.*"), want) << c.host;
        EXPECT_EQ(read_all(*m, dir + c.dos), c.host) << c.host;  // the name reaches the file
    }
}

// Twins, of case and of accents, in one directory: names of one DOS form
// all get generated names, given in the byte order of the host names; the
// precomposed é and the e with a combining accent are different names.
TEST(Cp437, TwinsKeepGeneratedNamesInHostByteOrder) {
    Tree t;
    t.file("c/\xc3\x9c" "bung", "Ubung");         // Übung
    t.file("c/\xc3\xbc" "bung", "ubung");         // übung
    t.file("c/\xc3\x89t\xc3\x89", "ETE");         // ÉTÉ
    t.file("c/\xc3\xa9t\xc3\xa9", "ete");         // été
    t.file("c/caf\xc3\xa9.txt", "nfc");           // café.txt, precomposed
    t.file("c/cafe\xcc\x81.txt", "nfd");          // café.txt, e and U+0301
    auto m = machine_for(t);
    const std::set<std::string> want = {
        "__BUNG~1", "__BUNG~2", "__T__~1", "__T__~2", "CAF\x90.TXT", "CAFE__~1.TXT",
    };
    EXPECT_EQ(shown(*m), want);
    EXPECT_EQ(read_all(*m, "__BUNG~1"), "Ubung");  // Ü (C3 9C) sorts before ü (C3 BC)
    EXPECT_EQ(read_all(*m, "__BUNG~2"), "ubung");
    EXPECT_EQ(read_all(*m, "__T__~1"), "ETE");
    EXPECT_EQ(read_all(*m, "__T__~2"), "ete");
    EXPECT_EQ(read_all(*m, "CAF\x90.TXT"), "nfc");
    EXPECT_EQ(read_all(*m, "CAFE__~1.TXT"), "nfd");
    // The DOS form of the twins reaches neither of them.
    EXPECT_EQ(m->open("\x9A" "BUNG", 0).err, Err::FileNotFound);
}

// The names shown reach the same host entries in every call, typed in any
// case, and what the program makes lands on the host in UTF-8.
TEST(Cp437, NamesReachAndMakeTheirHostEntries) {
    Tree t;
    t.file("c/caf\xc3\xa9.txt", "coffee");           // café.txt
    t.file("c/old\xc3\xa9.txt", "old");              // oldé.txt
    t.file("c/\xc3\xa4rger.txt", "anger");           // ärger.txt
    t.dir("c/\xc3\x9c" "bung");                      // Übung
    auto m = machine_for(t);

    // Typed in small letters (\x82 = é, \x81 = ü): DOS upper-cases them.
    EXPECT_EQ(read_all(*m, "caf\x82.txt"), "coffee");
    EXPECT_EQ(m->get_attr("\x81" "bung").value, kDirectory);
    ASSERT_EQ(m->chdir("\x81" "bung"), Err::None);
    EXPECT_EQ(m->current_dir(2).value, "\x9A" "BUNG");
    ASSERT_EQ(m->chdir("\\"), Err::None);

    // Erase, rename, create and make directory.
    EXPECT_EQ(m->unlink("\x8E" "RGER.TXT"), Err::None);  // Ärger.txt
    EXPECT_FALSE(t.exists("c/\xc3\xa4rger.txt"));
    EXPECT_EQ(m->rename("OLD\x90.TXT", "\x9A" "BUNG\\N\x90U.TXT"), Err::None);
    EXPECT_EQ(t.read("c/\xc3\x9c" "bung/N\xc3\x89U.TXT"), "old");  // NÉU.TXT in UTF-8
    auto h = m->create_new("\x9C" "5.TXT", 0);                     // £5.TXT
    ASSERT_TRUE(h.ok());
    m->close(h.value);
    EXPECT_TRUE(t.exists("c/\xc2\xa3" "5.TXT"));
    EXPECT_EQ(m->mkdir("\x8F" "R"), Err::None);                   // ÅR
    EXPECT_TRUE(t.is_dir("c/\xc3\x85R"));
    const std::set<std::string> want = {"CAF\x90.TXT", "\x9A" "BUNG", "\x9C" "5.TXT", "\x8F" "R"};
    EXPECT_EQ(shown(*m), want);
    EXPECT_EQ(read_all(*m, "\x9A" "BUNG\\N\x90U.TXT"), "old");

    // Names a host name could not show as are refused rather than made:
    // small letters without a capital (\x85 = à, \xE1 = ß), the no-break space.
    for (const char* bad : {"\x85.TXT", "STRA\xE1" "E", "A\xFF" "B"}) {
        EXPECT_FALSE(m->create_new(bad, 0).ok()) << bad;
        EXPECT_NE(m->mkdir(bad), Err::None) << bad;
    }
    EXPECT_EQ(shown(*m), want);

    // A long typed name with accents that DOS would cut to another file than
    // the host entry of that very name is refused, as for ASCII names.
    t.file("c/caf\xc3\xa9tiere.txt", "pot");  // cafétiere.txt, shown as CAF__T~1.TXT
    EXPECT_EQ(m->open("CAF\x90TIERE.TXT", 0).err, Err::AccessDenied);
}
