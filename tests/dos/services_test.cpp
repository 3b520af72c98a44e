// SPDX-License-Identifier: MIT
// The DOS services of one machine on fresh directory trees: drives and start
// directory, path resolution, names as DOS shows them, find with attribute
// masks, and each service's result and DOS error, checked on disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "support/tree.h"
#include "swap.h"

using namespace pc::dos;
using dostest::Tree;
using dostest::machine_for;

namespace {

// name -> attribute of every entry find-first/next returns.
std::map<std::string, int> find_all(Machine& m, const std::string& pattern, uint16_t mask) {
    std::map<std::string, int> out;
    uint8_t dta[64] = {};
    for (Err e = m.find_first(pattern, mask, dta); e == Err::None; e = m.find_next(dta))
        out[reinterpret_cast<char*>(dta + kDtaName)] = dta[kDtaAttr];
    return out;
}

std::string cwd(Machine& m, int d) { return m.current_dir(d).value; }

// The names a search of `pattern` finds, attributes aside.
std::set<std::string> names_found(Machine& m, const std::string& pattern) {
    std::set<std::string> got;
    for (auto& [n, a] : find_all(m, pattern, 0)) got.insert(n);
    return got;
}

}  // namespace

TEST(Drives, StartDriveAndDirectory) {
    struct Case {
        const char* c;      // host dirs below the tree for C: and D: ("" unmapped)
        const char* d;
        const char* start;  // start directory below the tree
        int drive;          // expected current drive, 0 = A
        const char* dir;    // and its current directory
    } cases[] = {
        {"c", "d", "c/WORK/SUB", 2, "WORK\\SUB"},
        {"c", "c/WORK", "c/WORK/SUB", 3, "SUB"},      // the deepest mapping holds it
        {"c", "d", "elsewhere", 2, ""},               // none holds it: root of C:
        {"", "d", "elsewhere", 3, ""},                // lowest mapped from C: up
        {"c", "d", "c/Long Folder", 2, "LONGFO~1"},   // the start shown by its DOS name
    };
    for (const auto& k : cases) {
        Tree t;
        t.dir("c/WORK/SUB");
        t.dir("c/Long Folder");
        t.dir("d");
        t.dir("elsewhere");
        Config cfg;
        if (*k.c) cfg.drives[2] = t.path(k.c);
        if (*k.d) cfg.drives[3] = t.path(k.d);
        cfg.start_dir = t.path(k.start);
        Machine m(cfg);
        EXPECT_EQ(m.current_drive(), k.drive) << k.start;
        EXPECT_EQ(cwd(m, k.drive), k.dir) << k.start;
    }
}

TEST(Drives, SelectAndReadiness) {
    Tree t;
    auto m = machine_for(t);
    Config cfg;
    cfg.drives[2] = t.path("c");
    cfg.drives[4] = t.path("gone");  // E: mapped to a directory that is not there
    cfg.start_dir = t.path("c");
    t.dir("c");
    Machine n(cfg);
    EXPECT_FALSE(n.select_drive(5));        // F: unmapped: stays on C:
    EXPECT_EQ(n.current_drive(), 2);
    EXPECT_TRUE(n.select_drive(4));         // E: exists as a drive but is not ready
    EXPECT_FALSE(n.ready(4));
    EXPECT_EQ(n.disk_free(4).err, Err::NotReady);
    EXPECT_EQ(n.chdir("E:\\"), Err::NotReady);
    EXPECT_EQ(n.disk_free(5).err, Err::InvalidDrive);
    EXPECT_TRUE(n.ready(2));
    auto f = n.disk_free(2);
    ASSERT_TRUE(f.ok());
    EXPECT_GT(f.value.sectors_per_cluster * f.value.bytes_per_sector, 0);
    EXPECT_LE(f.value.sectors_per_cluster * f.value.bytes_per_sector, 32768);
    EXPECT_LE(f.value.avail_clusters, f.value.total_clusters);
}

TEST(Paths, ChangeDirectory) {
    Tree t;
    t.dir("c/A/B/C");
    t.dir("c/LONGDIRE");
    t.file("c/A/FILE.TXT");
    t.dir("d/X");
    auto m = machine_for(t);
    struct Step { const char* path; Err err; int drive; const char* after; } steps[] = {
        {"a", Err::None, 2, "A"},
        {"b\\c", Err::None, 2, "A\\B\\C"},
        {"..", Err::None, 2, "A\\B"},
        {"..\\..\\..\\..", Err::None, 2, ""},          // never above the root
        {"/a/b/", Err::None, 2, "A\\B"},               // '/' and a trailing separator
        {"C:.\\C", Err::None, 2, "A\\B\\C"},           // relative to C:'s own directory
        {"\\LongDirectoryName", Err::None, 2, "LONGDIRE"},  // cut to 8.3 as DOS does
        {"D:\\x", Err::None, 3, "X"},                  // another drive's directory
        {"\\A\\\\B", Err::PathNotFound, 2, "LONGDIRE"},
        {"\\NOPE", Err::PathNotFound, 2, "LONGDIRE"},
        {"\\A\\FILE.TXT", Err::PathNotFound, 2, "LONGDIRE"},
        {"\\A*", Err::PathNotFound, 2, "LONGDIRE"},
        {"\\A B", Err::PathNotFound, 2, "LONGDIRE"},
        {"Q:\\", Err::InvalidDrive, 2, "LONGDIRE"},
        {"", Err::PathNotFound, 2, "LONGDIRE"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(m->chdir(s.path), s.err) << s.path;
        EXPECT_EQ(cwd(*m, s.drive), s.after) << s.path;
    }
    EXPECT_EQ(m->current_drive(), 2);  // a drive in the path does not select it
}

TEST(Paths, CurrentDirectoryBeyondDosLimitIsRefused) {
    Tree t;
    std::string host = "c", dos;
    for (int i = 0; i < 6; ++i) {
        host += "/DIRNAME" + std::to_string(i);
        dos += "\\DIRNAME" + std::to_string(i);
    }
    host += "/ABCDEFG";  // 6 * 9 + 8 - 1 = 61 characters after "C:\"
    dos += "\\ABCDEFG";
    t.dir(host + "/TOOLONG");
    auto m = machine_for(t);
    ASSERT_EQ(m->chdir(dos), Err::None);
    EXPECT_EQ(cwd(*m, 2).size(), 61u);
    EXPECT_EQ(m->chdir("TOOLONG"), Err::PathNotFound);  // refused, not cut
    EXPECT_EQ(cwd(*m, 2).size(), 61u);
    EXPECT_EQ(m->mkdir("XY"), Err::PathNotFound);
    EXPECT_FALSE(t.exists(host + "/XY"));
    EXPECT_EQ(m->mkdir("X"), Err::None);  // exactly 63 still fits
    EXPECT_EQ(m->chdir("X"), Err::None);
    EXPECT_EQ(cwd(*m, 2).size(), 63u);
}

// A drive of more directories than the process could hold open: each is
// reached, and reached again after all the others, while the descriptors
// the machine keeps stay a bounded few.
TEST(Paths, ManyDirectoriesKeepFewDescriptorsOpen) {
    constexpr int kDirs = 600;
    Tree t;
    for (int i = 0; i < kDirs; ++i) t.file("c/D" + std::to_string(i) + "/F.TXT");
    auto open_fds = [] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += !e.path().empty();
        return n;
    };
    const int before = open_fds();
    auto m = machine_for(t);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kDirs; ++i) {
            const std::string dir = "\\D" + std::to_string(i);
            ASSERT_EQ(m->chdir(dir), Err::None) << dir;
            ASSERT_EQ(names_found(*m, "*.*"), std::set<std::string>{"F.TXT"}) << dir;
        }
    EXPECT_LT(open_fds() - before, kDirs / 2);
}

// A lookup passes through the directories it has seen and the watches
// vouch for without opening them; whatever another process does to a
// directory on the way (swapped, renamed, replaced, a file system mounted
// on it or taken off) shows at the next call, by a path or by the current
// directory.
TEST(Paths, StepsThroughSeenDirectoriesFollowTheHostAsItIsNow) {
    Tree t;
    t.file("c/A/B/OLD.TXT");
    t.file("other/B/NEW.TXT");
    t.file("c/A/B2/X.TXT");
    t.dir("twins/B");
    t.dir("twins/b");
    auto m = machine_for(t);
    using S = std::set<std::string>;
    auto names = [&](const std::string& pattern) { return names_found(*m, pattern); };
    auto both = [&](const S& want, const char* what) {
        EXPECT_EQ(names("\\A\\B\\*.*"), want) << what;
        EXPECT_EQ(names("*.*"), want) << what << ", in the current directory";
    };
    ASSERT_EQ(m->chdir("\\A\\B"), Err::None);
    both(S{"OLD.TXT"}, "as made");
    both(S{"OLD.TXT"}, "again");
    ASSERT_EQ(dostest::exchange(t.path("c/A"), t.path("other")), 0);
    both(S{"NEW.TXT"}, "the root's entry swapped");
    ASSERT_EQ(dostest::exchange(t.path("c/A"), t.path("other")), 0);
    both(S{"OLD.TXT"}, "swapped back");
    // Twins in the directory swapped in: neither is B any more.
    ASSERT_EQ(dostest::exchange(t.path("c/A"), t.path("twins")), 0);
    EXPECT_EQ(m->chdir("\\A\\B"), Err::PathNotFound);
    EXPECT_EQ(m->chdir("\\A\\B~1"), Err::None);
    ASSERT_EQ(dostest::exchange(t.path("c/A"), t.path("twins")), 0);
    ASSERT_EQ(m->chdir("\\A\\B"), Err::None);
    both(S{"OLD.TXT"}, "swapped back again");
    std::filesystem::rename(t.path("c/A/B"), t.path("c/A/B3"));
    std::filesystem::rename(t.path("c/A/B2"), t.path("c/A/B"));
    both(S{"X.TXT"}, "a name one level down given to another directory");
    std::filesystem::rename(t.path("c/A"), t.path("c/Z"));
    uint8_t dta[64];
    EXPECT_EQ(m->find_first("\\A\\B\\*.*", 0, dta), Err::PathNotFound);
    EXPECT_EQ(m->find_first("*.*", 0, dta), Err::PathNotFound);
    std::filesystem::rename(t.path("c/Z"), t.path("c/A"));
    both(S{"X.TXT"}, "back in place");

    if (::mount("tmpfs", t.path("c/A/B").c_str(), "tmpfs", 0, "size=64k") < 0) {
        std::printf("not run: mounting a tmpfs on a directory of the drive failed: %s\n", std::strerror(errno));
        return;
    }
    t.file("c/A/B/ON.TXT");
    both(S{"ON.TXT"}, "a file system mounted on the directory");
    ::umount2(t.path("c/A/B").c_str(), MNT_DETACH);
    both(S{"X.TXT"}, "taken off again");
    if (::mount("tmpfs", t.path("c/A").c_str(), "tmpfs", 0, "size=64k") < 0) return;
    t.file("c/A/B/UP.TXT");
    both(S{"UP.TXT"}, "a file system mounted on the directory above");
    ::umount2(t.path("c/A").c_str(), MNT_DETACH);
    both(S{"X.TXT"}, "that taken off too");
}

TEST(Names, HostNamesAsDosShowsThem) {
    Tree t;
    t.file("c/readme.txt", "x");
    t.dir("c/My Documents");
    t.file("c/.profile");
    t.file("c/twin.txt");
    t.file("c/TWIN.TXT");
    t.file("c/report.final.txt");
    t.file("c/locked.dat");
    t.chmod("c/locked.dat", 0444);
    t.dir("c/SUB");
    t.file("c/SUB/deep.c");
    auto m = machine_for(t);
    auto all = find_all(*m, "*.*", 0x37);
    std::map<std::string, int> want = {
        {"README.TXT", 0x20}, {"MYDOCU~1", 0x10}, {"PROFIL~1", 0x22},
        {"TWIN~1.TXT", 0x20}, {"TWIN~2.TXT", 0x20}, {"REPORT~1.TXT", 0x20},
        {"LOCKED.DAT", 0x21}, {"SUB", 0x10},
    };
    EXPECT_EQ(all, want);

    // Every generated name works in the other calls, and reaches its own file.
    EXPECT_EQ(m->chdir("mydocu~1"), Err::None);
    EXPECT_EQ(m->chdir("\\"), Err::None);
    auto h = m->open("REPORT~1.TXT", 2);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(m->write(h.value, "rf", 2).value, 2);
    m->close(h.value);
    EXPECT_EQ(t.read("c/report.final.txt"), "rf");
    EXPECT_EQ(m->get_attr("c:\\sub\\deep.c").value, 0x20);
    EXPECT_EQ(m->get_attr("readme.txt").value, 0x20);  // any case

    // Stable while names come and go; a removed name's alias is never reissued.
    t.file("c/My Documents Old");  // a new neighbour with the same stem
    EXPECT_EQ(find_all(*m, "MYDOCU~1", 0x10).count("MYDOCU~1"), 1u);
    EXPECT_EQ(find_all(*m, "MYDOCU~2", 0x27).count("MYDOCU~2"), 1u);
    std::filesystem::remove(t.path("c/twin.txt"));
    t.file("c/twin.txt", "new twin");
    std::map<std::string, int> twins = {{"TWIN~1.TXT", 0x20}, {"TWIN~2.TXT", 0x20}};
    EXPECT_EQ(find_all(*m, "TWIN*.*", 0x27), twins);
    char buf[16] = {};
    h = m->open("TWIN~2.TXT", 0);  // the same host name keeps its alias
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(m->read(h.value, buf, sizeof buf).value, 8);
    EXPECT_STREQ(buf, "new twin");
    m->close(h.value);
    std::filesystem::remove(t.path("c/twin.txt"));
    t.file("c/twin..txt", "third");  // same stem, new host name
    twins = {{"TWIN~1.TXT", 0x20}, {"TWIN~3.TXT", 0x20}};
    EXPECT_EQ(find_all(*m, "TWIN*.*", 0x27), twins);
    EXPECT_EQ(m->open("TWIN~2.TXT", 0).err, Err::FileNotFound);  // a stale name only fails

    // A name the caller makes is reached by that name, also one that was
    // generated for an entry that has gone since.
    std::filesystem::remove(t.path("c/My Documents Old"));   // was MYDOCU~2
    std::filesystem::remove(t.path("c/report.final.txt"));  // was REPORT~1.TXT
    struct { const char* name; std::function<Err()> make; } made[] = {
        {"TWIN~2.TXT", [&] { auto r = m->create_new("TWIN~2.TXT", 0); if (r.ok()) m->close(r.value); return r.err; }},
        {"MYDOCU~2", [&] { return m->mkdir("MYDOCU~2"); }},
        {"REPORT~1.TXT", [&] { return m->rename("README.TXT", "REPORT~1.TXT"); }},
    };
    for (const auto& k : made) {
        ASSERT_EQ(k.make(), Err::None) << k.name;
        EXPECT_EQ(find_all(*m, k.name, 0x37).size(), 1u) << k.name;
        EXPECT_TRUE(m->get_attr(k.name).ok()) << k.name;
    }
    EXPECT_EQ(m->chdir("MYDOCU~2"), Err::None);
    EXPECT_EQ(t.read("c/REPORT~1.TXT"), "x");
}

TEST(Find, AttributeMasks) {
    Tree t;
    t.file("c/W/PLAIN.TXT");
    t.file("c/W/LOCKED.TXT");
    t.chmod("c/W/LOCKED.TXT", 0444);
    t.file("c/W/.hid");
    t.dir("c/W/SUBDIR");
    t.dir("c/W/.hdir");
    auto m = machine_for(t);
    using S = std::set<std::string>;
    struct { uint16_t mask; S names; } cases[] = {
        {0x00, {"PLAIN.TXT", "LOCKED.TXT"}},
        {0x10, {".", "..", "PLAIN.TXT", "LOCKED.TXT", "SUBDIR"}},
        {0x27, {"PLAIN.TXT", "LOCKED.TXT", "HID~1"}},
        {0x12, {".", "..", "PLAIN.TXT", "LOCKED.TXT", "HID~1", "SUBDIR", "HDIR~1"}},
        {0x08, {}},
        // Required attributes in the high byte: directories only.
        {0x1010, {".", "..", "SUBDIR"}},
        {0x1012, {".", "..", "SUBDIR", "HDIR~1"}},
    };
    for (const auto& c : cases) {
        S got;
        for (auto& [n, a] : find_all(*m, "\\W\\*.*", c.mask)) got.insert(n);
        EXPECT_EQ(got, c.names) << "mask " << c.mask;
    }
    // The root has no "." and ".." entries; a pattern narrows within each part.
    EXPECT_EQ(find_all(*m, "*.*", 0x10).count("."), 0u);
    EXPECT_EQ(find_all(*m, "\\W\\?LAIN.T*", 0).size(), 1u);
    // A name without wildcards finds that entry alone, as typed in any case,
    // by its generated name too; a link to a directory counts as one.
    t.link("SUBDIR", "c/W/LINKDIR");
    EXPECT_EQ(find_all(*m, "\\W\\plain.txt", 0), (std::map<std::string, int>{{"PLAIN.TXT", 0x20}}));
    EXPECT_EQ(find_all(*m, "\\W\\HID~1", 0x02).count("HID~1"), 1u);
    EXPECT_EQ(find_all(*m, "\\W\\PLAIN", 0).size(), 0u);
    EXPECT_EQ(find_all(*m, "\\W\\*.*", 0x1010).count("LINKDIR"), 1u);
    uint8_t dta[64];
    EXPECT_EQ(m->find_first("\\W\\*.BAK", 0x27, dta), Err::NoMoreFiles);
    EXPECT_EQ(m->find_first("\\NOPE\\*.*", 0x27, dta), Err::PathNotFound);
}

// A search for directories alone (10h required) gives each directory the
// name the whole directory's listing gives it, whatever files lie beside it:
// a twin of a file, a generated name whose number a file took first, a
// generated name a file holds as its own name; and the files keep theirs
// when listed afterwards.
TEST(Find, DirectoriesAloneAreNamedAsAmongTheirFiles) {
    using M = std::map<std::string, int>;
    struct {
        std::vector<std::string> dirs, files;
        M dirs_found, all;  // by the search for directories, then by one for everything
    } cases[] = {
        {{"PLAIN", "lower"}, {"a.txt", "B.TXT"},
         {{"LOWER", 0x10}, {"PLAIN", 0x10}},
         {{"A.TXT", 0x20}, {"B.TXT", 0x20}, {"LOWER", 0x10}, {"PLAIN", 0x10}}},
        {{"SUB"}, {"Long File.txt", "x.txt"},
         {{"SUB", 0x10}},
         {{"LONGFI~1.TXT", 0x20}, {"SUB", 0x10}, {"X.TXT", 0x20}}},
        {{"abc"}, {"ABC"}, {{"ABC~2", 0x10}}, {{"ABC~1", 0x20}, {"ABC~2", 0x10}}},
        {{"Data"}, {"data", "x.txt"}, {{"DATA~1", 0x10}}, {{"DATA~1", 0x10}, {"DATA~2", 0x20}, {"X.TXT", 0x20}}},
        {{"Long Name B"}, {"Long Name A"}, {{"LONGNA~2", 0x10}}, {{"LONGNA~1", 0x20}, {"LONGNA~2", 0x10}}},
        {{"Long Name"}, {"LONGNA~1"}, {{"LONGNA~2", 0x10}}, {{"LONGNA~1", 0x20}, {"LONGNA~2", 0x10}}},
    };
    for (const auto& c : cases) {
        Tree t;
        for (const auto& d : c.dirs) t.dir("c/W/" + d);
        for (const auto& f : c.files) t.file("c/W/" + f);
        auto m = machine_for(t);
        auto in_w = [&](uint16_t mask) {
            M got = find_all(*m, "\\W\\*.*", mask);
            got.erase(".");
            got.erase("..");
            return got;
        };
        EXPECT_EQ(in_w(0x1010), c.dirs_found) << c.dirs[0];
        EXPECT_EQ(in_w(0x37), c.all) << c.dirs[0];
        for (const auto& [name, attr] : c.dirs_found) EXPECT_EQ(m->chdir("\\W\\" + name), Err::None) << name;
    }

    // The complete listing made after one of the directories alone shows a
    // file another process made in between.
    {
        Tree t;
        t.dir("c/W/SUB");
        t.file("c/W/A.TXT");
        auto m = machine_for(t);
        EXPECT_EQ(find_all(*m, "\\W\\*.*", 0x1010).count("SUB"), 1u);
        t.file("c/W/B.TXT");
        EXPECT_EQ(find_all(*m, "\\W\\*.*", 0x27), (M{{"A.TXT", 0x20}, {"B.TXT", 0x20}}));
    }

    // A generated name stays held for the file that had it: a directory made
    // on the host under that name since gets a name of its own.
    Tree t;
    t.file("c/W/Long Name.txt");
    auto m = machine_for(t);
    EXPECT_EQ(find_all(*m, "\\W\\*.*", 0x27), (M{{"LONGNA~1.TXT", 0x20}}));
    std::filesystem::remove(t.path("c/W/Long Name.txt"));
    t.dir("c/W/longna~1.txt");
    EXPECT_EQ(find_all(*m, "\\W\\*.*", 0x1010), (M{{".", 0x10}, {"..", 0x10}, {"LONGNA~2.TXT", 0x10}}));
}

TEST(Find, SeesTheHostAsItIsNow) {
    Tree t;
    t.file("c/A.TXT", "1");
    auto m = machine_for(t);
    EXPECT_EQ(find_all(*m, "*.*", 0).size(), 1u);
    t.file("c/B.TXT", "22");
    t.file("c/A.TXT", "333");
    auto now = find_all(*m, "*.*", 0);
    EXPECT_EQ(now.size(), 2u);
    uint8_t dta[64];
    ASSERT_EQ(m->find_first("A.TXT", 0, dta), Err::None);
    EXPECT_EQ(dta[kDtaSize], 3);  // sizes are read when reported
    std::filesystem::remove(t.path("c/A.TXT"));
    EXPECT_EQ(m->get_attr("A.TXT").err, Err::FileNotFound);
    EXPECT_EQ(find_all(*m, "*.*", 0).size(), 1u);

    // An old directory's listing is kept; a change still shows at once.
    t.dir("c/OLD");
    t.file("c/OLD/X.TXT");
    struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimes(t.path("c/OLD").c_str(), past);
    EXPECT_EQ(find_all(*m, "\\OLD\\*.*", 0).size(), 1u);
    t.file("c/OLD/Y.TXT");
    EXPECT_EQ(find_all(*m, "\\OLD\\*.*", 0).size(), 2u);

    // A name gone from a kept listing can be made again.
    std::filesystem::remove(t.path("c/OLD/X.TXT"));
    auto made = m->create_new("\\OLD\\X.TXT", 0);
    ASSERT_TRUE(made.ok());
    m->close(made.value);

    // A change shows whatever the directory's time stamp says: one put back
    // as it was (as coarse time stamps, two seconds on FAT, leave it across
    // a change) and one just now alike. No clock decides what is listed.
    t.dir("c/COARSE");
    struct timeval stamp[2] = {{1700000000, 0}, {1700000000, 0}};
    ::utimes(t.path("c/COARSE").c_str(), stamp);
    EXPECT_EQ(find_all(*m, "\\COARSE\\*.*", 0).size(), 0u);
    t.file("c/COARSE/NEW.TXT");
    ::utimes(t.path("c/COARSE").c_str(), stamp);
    EXPECT_EQ(find_all(*m, "\\COARSE\\*.*", 0).size(), 1u);
}

// A directory looked up once is reached again through its name as that name
// leads now, also while the listing above it is trusted (an old time stamp
// put back after the change): swapped for another directory, at the top or
// one level up, or gone.
TEST(Find, DirectoriesAreReachedAsTheirNamesLeadNow) {
    struct Case {
        const char* what;
        const char* pattern;
        std::function<void(Tree&)> change;
        std::set<std::string> want;  // empty: the path is not found
    };
    const Case cases[] = {
        {"swapped for another directory", "\\SUB\\*.*",
         [](Tree& t) {
             std::filesystem::rename(t.path("c/SUB"), t.path("c/WAS"));
             t.file("c/SUB/NEW.TXT");
         },
         {"NEW.TXT"}},
        {"the level above swapped", "\\UP\\IN\\*.*",
         [](Tree& t) {
             std::filesystem::rename(t.path("c/UP"), t.path("c/WAS"));
             t.file("c/UP/IN/NEW.TXT");
         },
         {"NEW.TXT"}},
        {"gone", "\\SUB\\*.*", [](Tree& t) { std::filesystem::remove_all(t.path("c/SUB")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.file("c/SUB/OLD.TXT");
        t.file("c/UP/IN/OLD.TXT");
        struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
        for (const char* d : {"c", "c/UP"}) ::utimes(t.path(d).c_str(), past);
        auto m = machine_for(t);
        ASSERT_EQ(find_all(*m, c.pattern, 0).count("OLD.TXT"), 1u);
        c.change(t);
        for (const char* d : {"c", "c/UP"}) ::utimes(t.path(d).c_str(), past);
        std::set<std::string> got;
        for (auto& [n, a] : find_all(*m, c.pattern, 0)) got.insert(n);
        EXPECT_EQ(got, c.want);
        uint8_t dta[64];
        if (c.want.empty()) {
            EXPECT_EQ(m->find_first(c.pattern, 0, dta), Err::PathNotFound);
        }
    }
}

// The machine's own changes in a directory that changed a moment ago are
// taken into its listing, and a change another process makes at the same
// moment still shows at the next call.
TEST(Find, OwnChangesAndOthersBothShow) {
    Tree t;
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT", "Long name.txt"}) t.file(std::string("c/NOW/") + n);
    auto m = machine_for(t);
    using S = std::set<std::string>;
    auto names = [&] { return names_found(*m, "\\NOW\\*.*"); };
    EXPECT_EQ(names(), (S{"A.TXT", "B.TXT", "C.TXT", "LONGNA~1.TXT"}));
    ASSERT_EQ(m->unlink("\\NOW\\A.TXT"), Err::None);
    t.file("c/NOW/D.TXT");  // another process, right after
    EXPECT_EQ(names(), (S{"B.TXT", "C.TXT", "D.TXT", "LONGNA~1.TXT"}));
    ASSERT_EQ(m->unlink("\\NOW\\B.TXT"), Err::None);
    ASSERT_EQ(m->rename("\\NOW\\C.TXT", "\\NOW\\E.TXT"), Err::None);
    std::filesystem::remove(t.path("c/NOW/D.TXT"));
    EXPECT_EQ(names(), (S{"E.TXT", "LONGNA~1.TXT"}));
    auto h = m->create_new("\\NOW\\F.TXT", 0);
    ASSERT_TRUE(h.ok());
    m->close(h.value);
    ASSERT_EQ(m->mkdir("\\NOW\\SUB"), Err::None);
    EXPECT_EQ(names(), (S{"E.TXT", "F.TXT", "LONGNA~1.TXT"}));
    EXPECT_EQ(find_all(*m, "\\NOW\\*.*", 0x10).count("SUB"), 1u);
    std::filesystem::rename(t.path("c/NOW/Long name.txt"), t.path("c/NOW/G.TXT"));
    EXPECT_EQ(names(), (S{"E.TXT", "F.TXT", "G.TXT"}));
}

// The same in a directory unchanged for a while, whose listing is kept for
// its time stamp: the machine's own deletes there are told apart from the
// changes of others from the first one on.
TEST(Find, OwnChangesAndOthersBothShowInAnOldDirectory) {
    Tree t;
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT", "Long name.txt"}) t.file(std::string("c/OLD/") + n);
    struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimes(t.path("c/OLD").c_str(), past);
    auto m = machine_for(t);
    using S = std::set<std::string>;
    auto names = [&] { return names_found(*m, "\\OLD\\*.*"); };
    EXPECT_EQ(names(), (S{"A.TXT", "B.TXT", "C.TXT", "LONGNA~1.TXT"}));
    ASSERT_EQ(m->unlink("\\OLD\\A.TXT"), Err::None);
    t.file("c/OLD/D.TXT");  // another process, right after
    EXPECT_EQ(names(), (S{"B.TXT", "C.TXT", "D.TXT", "LONGNA~1.TXT"}));
    ASSERT_EQ(m->unlink("\\OLD\\B.TXT"), Err::None);
    std::filesystem::remove(t.path("c/OLD/C.TXT"));
    EXPECT_EQ(names(), (S{"D.TXT", "LONGNA~1.TXT"}));

    // Another process's change between the listing and the first delete.
    t.dir("c/OLD2");
    t.file("c/OLD2/A.TXT");
    ::utimes(t.path("c/OLD2").c_str(), past);
    EXPECT_EQ(find_all(*m, "\\OLD2\\*.*", 0).size(), 1u);
    t.file("c/OLD2/B.TXT");
    t.file("c/OLD2/Long name.txt");
    ASSERT_EQ(m->unlink("\\OLD2\\A.TXT"), Err::None);
    EXPECT_EQ(names_found(*m, "\\OLD2\\*.*"), (S{"B.TXT", "LONGNA~1.TXT"}));
    ASSERT_EQ(m->rmdir("\\OLD2"), Err::AccessDenied);  // not empty
}

TEST(Find, DtaRecordAndTimeStamp) {
    Tree t;
    t.file("c/DATA.BIN", std::string(70000, 'x'));
    struct tm tm{};
    tm.tm_year = 2021 - 1900; tm.tm_mon = 6; tm.tm_mday = 15;
    tm.tm_hour = 13; tm.tm_min = 45; tm.tm_sec = 31; tm.tm_isdst = -1;
    struct timeval tv[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ::utimes(t.path("c/DATA.BIN").c_str(), tv);
    auto m = machine_for(t);
    uint8_t dta[64];
    std::memset(dta, 0xEE, sizeof dta);
    ASSERT_EQ(m->find_first("data.bin", 0, dta), Err::None);
    EXPECT_EQ(dta[0x15], 0x20);
    EXPECT_EQ(dta[0x16] | dta[0x17] << 8, (13 << 11) | (45 << 5) | 15);
    EXPECT_EQ(dta[0x18] | dta[0x19] << 8, (41 << 9) | (7 << 5) | 15);
    EXPECT_EQ(dta[0x1A] | dta[0x1B] << 8 | dta[0x1C] << 16 | dta[0x1D] << 24, 70000);
    EXPECT_STREQ(reinterpret_cast<char*>(dta + 0x1E), "DATA.BIN");
    EXPECT_EQ(dta[0x2B], 0xEE);  // nothing written past the 43-byte record
    EXPECT_EQ(m->find_next(dta), Err::NoMoreFiles);
    uint8_t junk[64] = {};
    EXPECT_EQ(m->find_next(junk), Err::NoMoreFiles);  // a record never started
}

// One service call with the DOS error it must give, and what must then be
// true on disk.
struct Op {
    const char* what;
    std::function<Err(Machine&)> call;
    Err err;
    std::function<bool(const Tree&)> disk;
};

TEST(Services, ResultsAndErrors) {
    auto created = [](Machine& m, Result<uint16_t> r) {
        if (r.ok()) m.close(r.value);
        return r.err;
    };
    std::vector<Op> ops = {
        {"mkdir", [](Machine& m) { return m.mkdir("new"); }, Err::None,
         [](const Tree& t) { return t.is_dir("c/NEW"); }},  // made in upper case
        {"mkdir existing", [](Machine& m) { return m.mkdir("full"); }, Err::AccessDenied, nullptr},
        {"mkdir over file", [](Machine& m) { return m.mkdir("keep.txt"); }, Err::AccessDenied,
         [](const Tree& t) { return t.read("c/keep.txt") == "keep"; }},
        {"mkdir no parent", [](Machine& m) { return m.mkdir("nope\\x"); }, Err::PathNotFound, nullptr},
        {"mkdir root", [](Machine& m) { return m.mkdir("\\"); }, Err::AccessDenied, nullptr},
        {"rmdir empty", [](Machine& m) { return m.rmdir("empty"); }, Err::None,
         [](const Tree& t) { return !t.exists("c/EMPTY"); }},
        {"rmdir not empty", [](Machine& m) { return m.rmdir("full"); }, Err::AccessDenied,
         [](const Tree& t) { return t.exists("c/FULL/IN.TXT"); }},
        {"rmdir current", [](Machine& m) { m.chdir("cur"); Err e = m.rmdir("\\cur"); m.chdir("\\"); return e; },
         Err::AccessDenied, [](const Tree& t) { return t.is_dir("c/CUR"); }},
        {"rmdir above current", [](Machine& m) { m.chdir("cur\\in"); Err e = m.rmdir("\\cur"); m.chdir("\\"); return e; },
         Err::AccessDenied, nullptr},
        {"rmdir missing", [](Machine& m) { return m.rmdir("nope"); }, Err::PathNotFound, nullptr},
        {"rmdir file", [](Machine& m) { return m.rmdir("keep.txt"); }, Err::PathNotFound, nullptr},
        {"rmdir root", [](Machine& m) { return m.rmdir("C:\\"); }, Err::AccessDenied, nullptr},
        {"delete", [](Machine& m) { return m.unlink("gone.txt"); }, Err::None,
         [](const Tree& t) { return !t.exists("c/gone.txt"); }},
        {"delete read-only", [](Machine& m) { return m.unlink("ro.txt"); }, Err::AccessDenied,
         [](const Tree& t) { return t.read("c/ro.txt") == "ro"; }},
        {"delete directory", [](Machine& m) { return m.unlink("empty"); }, Err::AccessDenied,
         [](const Tree& t) { return t.is_dir("c/EMPTY"); }},
        {"delete missing", [](Machine& m) { return m.unlink("nope.txt"); }, Err::FileNotFound, nullptr},
        {"delete wildcard", [](Machine& m) { return m.unlink("*.txt"); }, Err::FileNotFound,
         [](const Tree& t) { return t.exists("c/keep.txt"); }},
        {"rename in place", [](Machine& m) { return m.rename("keep.txt", "kept.txt"); }, Err::None,
         [](const Tree& t) { return t.read("c/KEPT.TXT") == "keep" && !t.exists("c/keep.txt"); }},
        {"rename moves", [](Machine& m) { return m.rename("C:\\keep.txt", "C:\\full\\moved.txt"); }, Err::None,
         [](const Tree& t) { return t.read("c/FULL/MOVED.TXT") == "keep"; }},
        {"rename onto existing", [](Machine& m) { return m.rename("keep.txt", "ro.txt"); }, Err::AccessDenied,
         [](const Tree& t) { return t.read("c/keep.txt") == "keep" && t.read("c/ro.txt") == "ro"; }},
        {"rename other drive", [](Machine& m) { return m.rename("keep.txt", "D:\\keep.txt"); }, Err::NotSameDevice,
         [](const Tree& t) { return t.exists("c/keep.txt") && !t.exists("d/KEEP.TXT"); }},
        {"rename missing", [](Machine& m) { return m.rename("nope.txt", "x.txt"); }, Err::FileNotFound, nullptr},
        {"rename into missing dir", [](Machine& m) { return m.rename("keep.txt", "nope\\x.txt"); }, Err::PathNotFound, nullptr},
        {"rename directory in place", [](Machine& m) { return m.rename("empty", "emptier"); }, Err::None,
         [](const Tree& t) { return t.is_dir("c/EMPTIER"); }},
        {"rename directory elsewhere", [](Machine& m) { return m.rename("empty", "full\\empty"); }, Err::AccessDenied,
         [](const Tree& t) { return t.is_dir("c/EMPTY"); }},
        {"create truncates", [&](Machine& m) { return created(m, m.create("keep.txt", 0)); }, Err::None,
         [](const Tree& t) { return t.size("c/keep.txt") == 0; }},
        {"create read-only", [&](Machine& m) { return created(m, m.create("ro.txt", 0)); }, Err::AccessDenied,
         [](const Tree& t) { return t.read("c/ro.txt") == "ro"; }},
        {"create new name", [&](Machine& m) { return created(m, m.create("fresh.txt", 0)); }, Err::None,
         [](const Tree& t) { return t.size("c/FRESH.TXT") == 0; }},
        {"create over directory", [&](Machine& m) { return created(m, m.create("empty", 0)); }, Err::AccessDenied, nullptr},
        {"create in missing dir", [&](Machine& m) { return created(m, m.create("nope\\a.txt", 0)); }, Err::PathNotFound, nullptr},
        {"create new existing", [&](Machine& m) { return created(m, m.create_new("keep.txt", 0)); }, Err::FileExists,
         [](const Tree& t) { return t.read("c/keep.txt") == "keep"; }},
        {"create new", [&](Machine& m) { return created(m, m.create_new("n.txt", 0)); }, Err::None,
         [](const Tree& t) { return t.exists("c/N.TXT"); }},
        {"open missing", [&](Machine& m) { return created(m, m.open("nope.txt", 0)); }, Err::FileNotFound, nullptr},
        {"open directory", [&](Machine& m) { return created(m, m.open("full", 0)); }, Err::AccessDenied, nullptr},
        {"open read-only for writing", [&](Machine& m) { return created(m, m.open("ro.txt", 2)); }, Err::AccessDenied, nullptr},
        {"open read-only for reading", [&](Machine& m) { return created(m, m.open("ro.txt", 0)); }, Err::None, nullptr},
        {"open bad access", [&](Machine& m) { return created(m, m.open("keep.txt", 3)); }, Err::InvalidAccess, nullptr},
        {"attributes", [](Machine& m) { return m.get_attr("ro.txt").value == 0x21 ? Err::None : Err::InvalidData; }, Err::None, nullptr},
        {"attributes missing", [](Machine& m) { return m.get_attr("nope.txt").err; }, Err::FileNotFound, nullptr},
        {"close bad handle", [](Machine& m) { return m.close(19); }, Err::InvalidHandle, nullptr},
    };
    for (const auto& op : ops) {
        Tree t;
        t.file("c/keep.txt", "keep");
        t.file("c/gone.txt", "gone");
        t.file("c/ro.txt", "ro");
        t.chmod("c/ro.txt", 0444);
        t.dir("c/EMPTY");
        t.file("c/FULL/IN.TXT");
        t.dir("c/CUR/IN");
        auto m = machine_for(t);
        EXPECT_EQ(op.call(*m), op.err) << op.what;
        if (op.disk) {
            EXPECT_TRUE(op.disk(t)) << op.what;
        }
        EXPECT_EQ(m->open_handles(), 5) << op.what << ": a handle was left open";
    }
}

TEST(Services, ReadWriteSeekAndSetLength) {
    Tree t;
    t.file("c/F.BIN", "0123456789");
    auto m = machine_for(t);
    auto h = m->open("f.bin", 2);
    ASSERT_TRUE(h.ok());
    char buf[8] = {};
    EXPECT_EQ(m->seek(h.value, 4, 0).value, 4u);
    EXPECT_EQ(m->read(h.value, buf, 3).value, 3);
    EXPECT_STREQ(buf, "456");
    EXPECT_EQ(m->seek(h.value, -2, 2).value, 8u);
    EXPECT_EQ(m->write(h.value, "AB", 2).value, 2);
    EXPECT_EQ(m->seek(h.value, 0, 1).value, 10u);
    EXPECT_EQ(m->seek(h.value, -20, 1).err, Err::InvalidFunction);
    // A write of no bytes sets the length at the file pointer.
    EXPECT_EQ(m->seek(h.value, 16, 0).value, 16u);
    EXPECT_EQ(m->write(h.value, "", 0).err, Err::None);
    EXPECT_EQ(t.read("c/F.BIN"), std::string("01234567AB") + std::string(6, '\0'));
    m->seek(h.value, 3, 0);
    m->write(h.value, "", 0);
    EXPECT_EQ(t.read("c/F.BIN"), "012");
    m->close(h.value);

    auto r = m->open("f.bin", 0);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(m->write(r.value, "x", 1).err, Err::AccessDenied);
    m->close(r.value);
    auto w = m->open("f.bin", 1);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(m->read(w.value, buf, 1).err, Err::AccessDenied);
    m->close(w.value);
    EXPECT_EQ(m->read(w.value, buf, 1).err, Err::InvalidHandle);
}

TEST(Services, TwentyHandles) {
    Tree t;
    t.file("c/A.TXT");
    auto m = machine_for(t);
    std::vector<uint16_t> open;
    for (int i = 0; i < 15; ++i) {  // handles 0 to 4 are the standard devices
        auto r = m->open("A.TXT", 0);
        ASSERT_TRUE(r.ok()) << i;
        EXPECT_EQ(r.value, 5 + i);
        open.push_back(r.value);
    }
    EXPECT_EQ(m->open("A.TXT", 0).err, Err::TooManyOpenFiles);
    EXPECT_EQ(m->create("B.TXT", 0).err, Err::TooManyOpenFiles);
    EXPECT_FALSE(t.exists("c/B.TXT"));  // nothing made when no handle is free
    EXPECT_EQ(m->close(open[3]), Err::None);
    auto again = m->open("A.TXT", 0);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value, open[3]);
}
