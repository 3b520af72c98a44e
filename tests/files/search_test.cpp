// SPDX-License-Identifier: MIT
// The file search on real directories: pattern forms, what is listed, the
// progress line, the 299-row limit with the overflow row, and the first page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "files/files.h"

namespace {

using filetest::entries;
using filetest::entry;
using filetest::ProgressWatch;
using filetest::size_field;
using progtest::Session;

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        env_page = 22;
        cluster_size = 4096;
        dir_bytes = 0;
        show_num = 55;  // FuncFile starts the count itself
    }
    // Searches DOS directory `dir` (C:\...) for `pattern` as typed.
    void search(const std::string& dir, const std::string& pattern) {
        progtest::set_field(dir_path, dir, PATH_LEN);
        FuncFile(pattern.c_str());
    }
    std::vector<std::string> names(const std::string& dir) {
        std::vector<std::string> v;
        for (const std::string& e : entries(show_num)) v.push_back(e.substr(dir.size() + 1));
        return v;
    }
    Session s;
};

TEST_F(Search, NormalisesThePatternAndListsTheMatchingFilesInOrder) {
    for (const char* f : {"XABC.TXT", "README.TXT", "ABCD.DOC", "ABC", "ABC.TXT"})
        s.tree().file(std::string("c/DATA/") + f, "x");
    using V = std::vector<std::string>;
    struct Case {
        const char* typed;
        const char* searched;
        V found;
    };
    const Case cases[] = {
        {"", "*.*", {"ABC", "ABC.TXT", "ABCD.DOC", "README.TXT", "XABC.TXT"}},
        {"ABC", "ABC*.*", {"ABC", "ABC.TXT", "ABCD.DOC"}},
        {"abc", "abc*.*", {"ABC", "ABC.TXT", "ABCD.DOC"}},  // case as typed; DOS ignores it
        {"ABC.", "ABC.*", {"ABC", "ABC.TXT"}},
        {"*.TXT", "*.TXT", {"ABC.TXT", "README.TXT", "XABC.TXT"}},
        {"README.TX?   ", "README.TX?", {"README.TXT"}},  // trailing blanks cut
        {"A.B.X", "A.B.X", {}},
        {".TXT", ".TXT", {}},
        {"NONE", "NONE*.*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed '") + c.typed + "'");
        search("C:\\DATA", c.typed);
        EXPECT_STREQ(work_str, c.searched);
        EXPECT_EQ(show_num, static_cast<int16_t>(c.found.size()) - 1);
        EXPECT_EQ(names("C:\\DATA"), c.found);
        EXPECT_EQ(entry(static_cast<int>(c.found.size())), "");
    }
}

TEST_F(Search, ListsHiddenReadOnlyAndEmptyFilesButNoDirectories) {
    // The DOS layer shows host names with a leading dot as hidden files and
    // files without write permission as read-only; it has no system files.
    s.tree().file("c/.hidden", "12345");
    s.tree().file("c/RO.TXT", "abc");
    s.tree().chmod("c/RO.TXT", 0444);
    s.tree().file("c/EMPTY.TXT", "");
    s.tree().dir("c/SUBDIR");
    s.tree().file("c/SUBDIR/INNER.TXT", "inner");
    dir_bytes = 100;
    search("C:\\", "");
    ASSERT_EQ(show_num, 2);
    std::map<std::string, std::string> sizes;
    for (int r = 0; r <= show_num; ++r) sizes[entry(r)] = size_field(r);
    EXPECT_EQ(sizes.count("C:\\RO.TXT"), 1u);
    EXPECT_EQ(sizes["C:\\RO.TXT"], "       3");
    EXPECT_EQ(sizes["C:\\EMPTY.TXT"], "        ");  // listed, with a blank size
    std::string hidden;
    for (const auto& [name, size] : sizes)
        if (size == "       5") hidden = name;
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(hidden.rfind("C:\\", 0), 0u);  // root entries: one backslash
    EXPECT_EQ(hidden.find("\\", 3), std::string::npos);
    unsigned attr = 0;
    ASSERT_EQ(pc::_dos_getfileattr(hidden.c_str(), &attr), 0u);
    EXPECT_NE(attr & pc::ATTR_HIDDEN, 0u);
    // Two one-cluster files; the empty one adds nothing. dir_bytes adds on.
    EXPECT_EQ(dir_bytes, 100 + 2 * 4096);
}

TEST_F(Search, ShowsProgressAndRestoresTheDirectoryField) {
    s.tree().file("c/WORK/A.TXT", "a");
    s.tree().file("c/WORK/B.TXT", "b");
    ProgressWatch watch(s);
    progtest::set_field(dir_path, "C:\\WORK", PATH_LEN);
    char before[PATH_BUF];
    std::memcpy(before, dir_path, PATH_BUF);
    FuncFile("");
    EXPECT_EQ(watch.at(4, 25), "Searching Directory . . .");
    EXPECT_EQ(watch.at(30, 8), "C:\\WORK ");
    EXPECT_EQ(watch.at(60, 14), "# Of Files   2");
    EXPECT_EQ(Session::text(29, 1, 80), std::string(80, ' '));  // cleared again
    EXPECT_EQ(std::memcmp(dir_path, before, PATH_BUF), 0);
    char cwd[PATH_BUF] = {};
    ASSERT_NE(pc::_getdcwd(3, cwd, PATH_BUF), nullptr);
    EXPECT_STREQ(cwd, "C:\\WORK");
    EXPECT_EQ(env_page_num, 0);
    EXPECT_EQ(env_down, 0);
}

TEST_F(Search, ALongPathRunsOverTheLabelAndTheCountStaysReadable) {
    const std::string dos = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE";  // 47
    const std::string host = "c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE";
    // Names of two characters, so that every path is exactly 50 long.
    for (int i = 0; i < 12; ++i) s.tree().file(host + "/F" + std::string(1, "0123456789AB"[i]), "x");
    ProgressWatch watch(s);
    search(dos, "");
    ASSERT_EQ(show_num, 11);
    // Path from column 30 to 76, the count written over it at 71 to 73.
    EXPECT_EQ(watch.at(30, 41), dos.substr(0, 41));
    EXPECT_EQ(watch.at(71, 3), " 12");
    EXPECT_EQ(watch.at(74, 3), dos.substr(44, 3));
    EXPECT_EQ(entry(0), dos + "\\F0");
}

TEST_F(Search, KeepsTheFirst299FoundAndSumsTheRestInTheOverflowRow) {
    std::map<std::string, uint32_t> size_of;
    auto make = [&](int i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        s.tree().file(std::string("c/MANY/") + name, std::string(i + 1, 'x'));
        size_of[name] = static_cast<uint32_t>(i + 1);
    };
    for (int i = 0; i < 300; ++i) make(i);

    for (int files : {300, 301}) {
        SCOPED_TRACE(files);
        if (files == 301) make(300);
        // The order DOS returns them in.
        std::vector<std::string> dos_order;
        pc::find_t f{};
        unsigned e = pc::_dos_findfirst("C:\\MANY\\*.*", 0x27, &f);
        for (; e == 0; e = pc::_dos_findnext(&f)) dos_order.push_back(f.name);
        ASSERT_EQ(dos_order.size(), static_cast<std::size_t>(files));

        ProgressWatch watch(s);
        dir_bytes = 0;
        search("C:\\MANY", "");
        EXPECT_EQ(show_num, files - 1);
        EXPECT_EQ(watch.at(71, 3), std::to_string(files));

        // Rows 0 to 298: the first 299 found, in order; row 299 has no name
        // and the sizes of the rest as one sum.
        std::vector<std::string> listed = names("C:\\MANY");
        ASSERT_EQ(listed.size(), 299u);
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
        std::vector<std::string> first(dos_order.begin(), dos_order.begin() + 299);
        std::sort(first.begin(), first.end());
        EXPECT_EQ(listed, first);
        uint32_t rest = 0;
        for (std::size_t i = 299; i < dos_order.size(); ++i) rest += size_of[dos_order[i]];
        char want[16];
        std::snprintf(want, sizeof want, "%8u", rest);
        EXPECT_EQ(size_field(299), want);
        EXPECT_EQ(entry(299), "");
        for (int r = 0; r < 299; ++r) {
            std::snprintf(want, sizeof want, "%8u", size_of[listed[r]]);
            ASSERT_EQ(size_field(r), want) << listed[r];
        }
        // Every file found counts in whole clusters, listed or not.
        EXPECT_EQ(dir_bytes, files * 4096);
    }
}

TEST_F(Search, ShowsTheFirstPageInTwoColumns) {
    for (int i = 0; i < 25; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%02d.TXT", i);
        s.tree().file(std::string("c/P/") + name, "x");
    }
    search("C:\\P", "");
    ASSERT_EQ(show_num, 24);
    EXPECT_EQ(env_page_num, 0);
    for (int r = 0; r < 11; ++r) {
        EXPECT_EQ(Session::text(17 + r, 4, 14), entry(r) + "  ") << r;
        EXPECT_EQ(Session::text(17 + r, 40, 14), entry(11 + r) + "  ") << r;
    }
    EXPECT_EQ(Session::text(28, 4, 12), std::string(12, ' '));  // items 22 on: next page
}

TEST_F(Search, APatternNamingAnotherDirectoryOrDriveFindsNothing) {
    // The names found would be joined to C:\DIR, naming files the pattern
    // never matched.
    s.tree().file("c/DIR/A.TXT", "a");
    s.tree().file("c/OTHER/A.TXT", "o");
    s.tree().file("c/OTHER/B.TXT", "o");
    for (const char* pattern : {"..\\OTHER\\*.TXT", "C:\\OTHER\\*.*", "D:*.*", "C:A.TXT"}) {
        SCOPED_TRACE(pattern);
        std::strcpy(dir_path, "C:\\DIR");
        ASSERT_EQ(pc::chdir("C:\\DIR"), 0);
        search("C:\\DIR", pattern);
        EXPECT_EQ(show_num, -1);
        EXPECT_EQ(entry(0), "");
    }
}

}  // namespace
