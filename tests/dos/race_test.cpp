// SPDX-License-Identifier: MIT
// Another process changes the tree while the machine works: the drive's
// directory, or a directory on it, is swapped for a link leading out (or
// another directory) between the lookup and the action. Nothing outside the
// drive may be read, erased or moved, whatever the timing: outside files are
// compared by contents before and after.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "swap.h"
#include "support/tree.h"

using namespace pc::dos;
using dostest::Swapper;
using dostest::Tree;

namespace {

std::vector<std::string> listed(Machine& m, const std::string& pattern) {
    std::vector<std::string> out;
    uint8_t dta[64] = {};
    for (Err e = m.find_first(pattern, 0x06, dta); e == Err::None; e = m.find_next(dta))
        out.emplace_back(reinterpret_cast<char*>(dta + kDtaName));
    return out;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string numbered(const char* stem, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%03d", stem, i);
    return buf;
}

}  // namespace

// The drive's directory is put aside and a link to another directory takes
// its place after the erase list was read; the confirmed erase must take the
// listed files, never the other directory's files of the same names. Once
// the drive's directory itself is removed, the drive is not ready.
TEST(Race, DriveRootSwappedAfterTheListingKeepsTheListedFiles) {
    Tree t;
    for (int i = 0; i < 5; ++i) {
        t.file("c/" + numbered("F", i) + ".TXT", "listed " + std::to_string(i));
        t.file("other/" + numbered("F", i) + ".TXT", "other " + std::to_string(i));
    }
    t.link(t.path("other"), "away");
    const auto other = t.contents("other");
    Config cfg;
    cfg.drives[2] = t.path("c");
    cfg.start_dir = t.path("c");
    Machine m(cfg);  // trash off: an erase here is for good

    // The swap lands when the listing reads the directory.
    Swapper swap(t.path("c"), IN_ACCESS, t.path("c"), t.path("away"), 1);
    ASSERT_TRUE(swap.ok());
    auto names = listed(m, "C:\\*.*");
    ASSERT_TRUE(swap.wait());
    ASSERT_TRUE(std::filesystem::is_symlink(t.path("c")));  // C:'s path now leads elsewhere
    ASSERT_EQ(names.size(), 5u);
    for (const auto& n : names) EXPECT_EQ(m.unlink("C:\\" + n), Err::None) << n;

    EXPECT_EQ(t.contents("other"), other);
    EXPECT_TRUE(t.contents("away").empty());  // the listed files, put aside, are gone
    EXPECT_TRUE(listed(m, "C:\\*.*").empty());

    // The drive's directory removed: not ready, and nothing else is reached.
    std::filesystem::remove(t.path("away"));
    EXPECT_FALSE(m.ready(2));
    EXPECT_EQ(m.get_attr("C:\\F000.TXT").err, Err::NotReady);
    EXPECT_EQ(m.unlink("C:\\F000.TXT"), Err::NotReady);
    auto h = m.create("C:\\NEW.TXT", 0);
    EXPECT_EQ(h.err, Err::NotReady);
    EXPECT_EQ(m.disk_free(2).err, Err::NotReady);
    EXPECT_EQ(t.contents("other"), other);
}

// The drive's directory removed by another process after the machine read
// it: empty then, emptied by the other process first, or emptied by the
// machine's own erase. Each time the drive is not ready at the next lookup.
TEST(Race, DriveDirectoryRemovedByAnotherIsNotReady) {
    struct Case {
        const char* what;
        bool file, own_erase;
    } cases[] = {{"empty", false, false}, {"emptied by the other", true, false}, {"emptied by an erase", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        if (c.file) t.file("c/F.TXT", "f");
        else t.dir("c");
        Config cfg;
        cfg.drives[2] = t.path("c");
        cfg.start_dir = t.path("c");
        Machine m(cfg);
        EXPECT_EQ(listed(m, "C:\\*.*").size(), c.file ? 1u : 0u);
        if (c.own_erase) {
            ASSERT_EQ(m.unlink("C:\\F.TXT"), Err::None);
        }
        std::filesystem::remove_all(t.path("c"));
        uint8_t dta[64] = {};
        EXPECT_EQ(m.find_first("C:\\*.*", 0x06, dta), Err::NotReady);
        EXPECT_EQ(m.get_attr("C:\\F.TXT").err, Err::NotReady);
        EXPECT_EQ(m.create("C:\\NEW.TXT", 0).err, Err::NotReady);
    }
}

// A subdirectory and a link to an outside directory trade places each time
// the erase writes a trash record, that is between the lookup of a file and
// its move. Only files that were looked up on the drive may reach the
// trash; every outside file stays, unchanged; every drive file is either
// still on the drive or in the trash, never lost.
TEST(Race, SubdirectorySwappedDuringTheTrashMoveSendsNoOutsideFile) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::string trash = std::string(data) + "/Trash";
    // A round misses the window now and then; three of them all but never do.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::error_code ec;
        std::filesystem::remove_all(trash, ec);
        std::filesystem::create_directories(trash + "/info");
        std::filesystem::create_directories(trash + "/files");

        Tree t;
        const int kFiles = 300;
        for (int i = 0; i < kFiles; ++i) {
            t.file("c/SUB/" + numbered("F", i), "inside " + std::to_string(i));
            t.file("outside/" + numbered("F", i), "outside " + std::to_string(i));
        }
        t.link("../outside", "c/LNK");
        const auto outside = t.contents("outside");
        Config cfg;
        cfg.drives[2] = t.path("c");
        cfg.start_dir = t.path("c");
        cfg.trash = true;
        Machine m(cfg);

        {
            Swapper swap(trash + "/info", IN_CREATE, t.path("c/SUB"), t.path("c/LNK"), 0);
            ASSERT_TRUE(swap.ok());
            for (int i = 0; i < kFiles; ++i) m.unlink("C:\\SUB\\" + numbered("F", i));
        }

        EXPECT_EQ(t.contents("outside"), outside);
        // Whichever name the drive's directory ended under, its files and the
        // trash's together are exactly the drive's files.
        const std::string real = std::filesystem::is_symlink(t.path("c/SUB")) ? "c/LNK" : "c/SUB";
        std::multiset<std::string> trashed;
        for (const auto& e : std::filesystem::directory_iterator(trash + "/files"))
            trashed.insert(read_file(e.path()));
        std::multiset<std::string> all;
        for (const auto& [name, text] : t.contents(real)) all.insert(text);
        all.insert(trashed.begin(), trashed.end());
        std::multiset<std::string> expected;
        for (int i = 0; i < kFiles; ++i) expected.insert("inside " + std::to_string(i));
        EXPECT_EQ(all, expected);
        EXPECT_FALSE(trashed.empty());
    }
    std::error_code ec;
    std::filesystem::remove_all(trash, ec);
}
