// SPDX-License-Identifier: MIT
// The directory list's watch on fresh trees: what happens on the host
// between two loop tops (two calls of dirs_changed) and whether it counts.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "support/tree.h"

using namespace pc::dos;
using dostest::Tree;
using dostest::machine_for;
namespace fs = std::filesystem;

namespace {

#define NEEDS_INOTIFY() \
    if (!dostest::inotify_works()) GTEST_SKIP() << "inotify is not available here: the watch cannot be tested"

// C:\ holds A (with A\B), C, the file F.TXT, a link LA to A and the
// directory U, which the list leaves out (as a directory beyond the list's
// room would be).
struct Listed {
    Tree t;
    std::unique_ptr<Machine> m;
    Listed() {
        t.dir("c/A/B");
        t.dir("c/C");
        t.dir("c/U");
        t.file("c/F.TXT", "f");
        t.link("A", "c/LA");
        m = machine_for(t);
        m->watch_dirs({"C:\\", "C:\\A", "C:\\A\\B", "C:\\C", "C:\\LA", "C:\\LA\\B"});
    }
};

}  // namespace

TEST(Watch, HostChangesBetweenTwoLoopTops) {
    NEEDS_INOTIFY();
    struct { const char* what; std::function<void(const Tree&)> change; bool counts; } cases[] = {
        {"nothing", [](const Tree&) {}, false},
        {"a directory made in the root", [](const Tree& t) { t.dir("c/NEW"); }, true},
        {"a directory made two levels down", [](const Tree& t) { t.dir("c/A/B/NEW"); }, true},
        {"a directory removed", [](const Tree& t) { fs::remove(t.path("c/C")); }, true},
        {"a directory renamed", [](const Tree& t) { fs::rename(t.path("c/C"), t.path("c/D")); }, true},
        {"a directory moved into another",
         [](const Tree& t) { fs::rename(t.path("c/C"), t.path("c/A/C")); }, true},
        {"a directory moved in from outside the drive",
         [](const Tree& t) { t.dir("elsewhere/X"); fs::rename(t.path("elsewhere/X"), t.path("c/C/X")); }, true},
        {"a link to a directory made", [](const Tree& t) { t.link("C", "c/A/LC"); }, true},
        {"a link to a directory removed", [](const Tree& t) { fs::remove(t.path("c/LA")); }, true},
        {"files made, written, renamed and removed",
         [](const Tree& t) {
             t.file("c/A/NEW.TXT", "x");
             t.file("c/F.TXT", "longer");
             fs::rename(t.path("c/A/NEW.TXT"), t.path("c/A/B/N.TXT"));
             fs::remove(t.path("c/F.TXT"));
         }, false},
        {"a hidden directory made", [](const Tree& t) { t.dir("c/A/.cache"); }, false},
        {"a directory made in one the list leaves out", [](const Tree& t) { t.dir("c/U/NEW"); }, false},
        {"a directory's permissions changed", [](const Tree& t) { t.chmod("c/C", 0700); }, false},
    };
    for (const auto& c : cases) {
        Listed l;
        c.change(l.t);
        EXPECT_EQ(l.m->dirs_changed(), c.counts) << c.what;
        EXPECT_FALSE(l.m->dirs_changed()) << c.what << ": reported once";
    }
}

// Changes of several kinds before one loop top bring one rebuild; the
// program's own changes count too, and a new watch (after the rebuild)
// forgets what the old one saw.
// A directory made in a directory of the list between the scan's search
// there and the list's watch (the scan is still running on the rest of the
// drive) is reported at the next loop top; one made before the search is in
// the list already, and is not.
TEST(Watch, ADirectoryMadeWhileTheScanRunsOnCounts) {
    NEEDS_INOTIFY();
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "made before the search" : "made after the search");
        Tree t;
        t.dir("c/A/B");
        auto m = machine_for(t);
        auto search = [&](const std::string& pattern) {
            uint8_t dta[64] = {};
            for (Err e = m->find_first(pattern, 0x10, dta); e == Err::None; e = m->find_next(dta)) {
            }
        };
        search("C:\\*.*");
        if (before) t.dir("c/A/NEW");
        search("C:\\A\\*.*");
        if (!before) t.dir("c/A/NEW");
        search("C:\\A\\B\\*.*");
        m->watch_dirs({"C:\\", "C:\\A", "C:\\A\\B"});
        EXPECT_EQ(m->dirs_changed(), !before);
        EXPECT_FALSE(m->dirs_changed());
        // The next scan stops before A (a full list): A's change, told
        // already, is not told again at every new list.
        search("C:\\*.*");
        m->watch_dirs({"C:\\", "C:\\A", "C:\\A\\B"});
        EXPECT_FALSE(m->dirs_changed());
    }
}

TEST(Watch, OneReportPerLoopTopAndANewWatchStartsAfresh) {
    NEEDS_INOTIFY();
    Listed l;
    l.t.dir("c/N1");
    ASSERT_EQ(l.m->mkdir("C:\\A\\N2"), Err::None);
    fs::remove(l.t.path("c/C"));
    EXPECT_TRUE(l.m->dirs_changed());
    EXPECT_FALSE(l.m->dirs_changed());

    l.t.dir("c/N3");
    l.m->watch_dirs({"C:\\", "C:\\A"});
    EXPECT_FALSE(l.m->dirs_changed());
    l.t.dir("c/A/N4");
    EXPECT_TRUE(l.m->dirs_changed());
    // A watched directory that is itself removed or moved away.
    l.m->watch_dirs({"C:\\A\\N4"});
    fs::rename(l.t.path("c/A/N4"), l.t.path("elsewhere"));
    EXPECT_TRUE(l.m->dirs_changed());
    // Paths that name nothing (gone already, a file, another drive that
    // is not mapped) are left out without harm.
    l.m->watch_dirs({"C:\\GONE", "C:\\F.TXT", "Q:\\", "", "C:\\A"});
    EXPECT_FALSE(l.m->dirs_changed());
    l.t.dir("c/A/N5");
    EXPECT_TRUE(l.m->dirs_changed());
}

// The list's paths as the program writes them, and the same directories
// written otherwise (lower case, forward slashes, a parent left out, a
// parent after its child, through a link): each is watched alike.
TEST(Watch, ADirectoryOfTheListIsWatchedHoweverItsPathIsWritten) {
    NEEDS_INOTIFY();
    const std::vector<std::vector<std::string>> lists = {
        {"C:\\", "C:\\A", "C:\\A\\B"},
        {"C:\\", "C:\\A", "C:\\A\\b"},
        {"C:\\", "c:\\a", "C:\\A\\B"},
        {"C:\\", "C:/A", "C:/A/B"},
        {"C:\\", "C:\\A\\B"},
        {"C:\\A\\B", "C:\\", "C:\\A"},
        {"C:\\", "C:\\LA", "C:\\LA\\B"},
        {"C:\\", "C:\\A", "C:\\A\\.\\B", "C:\\A\\B\\..\\B"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list[1]);
        Tree t;
        t.dir("c/A/B");
        t.dir("c/U/V");
        t.link("A", "c/LA");
        auto m = machine_for(t);
        m->watch_dirs(list);
        t.dir("c/U/V/NEW");  // in a directory the list leaves out
        EXPECT_FALSE(m->dirs_changed());
        t.dir("c/A/B/NEW");
        EXPECT_TRUE(m->dirs_changed());
    }
}

// A full list: the root and 190 directories are watched, the 191st of the
// list as well as the first; a directory the list had no room for is not.
TEST(Watch, AFullListIsWatchedToItsLastDirectory) {
    NEEDS_INOTIFY();
    Tree t;
    std::vector<std::string> list = {"C:\\"};
    for (int i = 1; i <= 191; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%03d", i);
        t.dir(std::string("c/") + name);
        if (i <= 190) list.push_back(std::string("C:\\") + name);
    }
    auto m = machine_for(t);
    m->watch_dirs(list);
    ASSERT_EQ(list.size(), 191u);
    t.dir("c/D191/NEW");  // below the directory the list had no room for
    EXPECT_FALSE(m->dirs_changed());
    t.dir("c/D190/NEW");  // below the 191st directory of the list
    EXPECT_TRUE(m->dirs_changed());
    t.dir("c/D001/NEW");
    EXPECT_TRUE(m->dirs_changed());
}

// A file system mounted inside a drive can be unmounted while the program
// waits for input: neither the directory list's watch nor the lookups keep
// a descriptor on it, and once it is gone the list is built again and the
// directory underneath is what is shown.
TEST(Watch, ASubMountCanBeUnmountedWhileTheProgramWaits) {
    NEEDS_INOTIFY();
    Tree t;
    t.file("c/M/UNDER.TXT", "underneath");
    if (::mount("tmpfs", t.path("c/M").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "not run: mounting a tmpfs failed: " << std::strerror(errno);
    t.file("c/M/SUB/DEEP/ON.TXT", "on the mount");
    auto m = machine_for(t);
    // A listing and lookups down into the mount (a search left unfinished
    // too), and the list watched, as the start-up scan and a listing leave
    // them.
    uint8_t dta[64] = {};
    ASSERT_EQ(m->find_first("C:\\M\\SUB\\DEEP\\*.*", 0x16, dta), Err::None);
    ASSERT_EQ(m->chdir("C:\\M\\SUB\\DEEP"), Err::None);
    ASSERT_EQ(m->get_attr("C:\\M\\SUB\\DEEP\\ON.TXT").err, Err::None);
    ASSERT_EQ(m->chdir("C:\\"), Err::None);
    m->watch_dirs({"C:\\", "C:\\M", "C:\\M\\SUB", "C:\\M\\SUB\\DEEP"});
    EXPECT_FALSE(m->dirs_changed());
    const int rc = ::umount2(t.path("c/M").c_str(), 0);
    const int e = errno;
    if (rc != 0) ::umount2(t.path("c/M").c_str(), MNT_DETACH);
    ASSERT_EQ(rc, 0) << "the mount is held busy: " << std::strerror(e);
    EXPECT_TRUE(m->dirs_changed());
    std::set<std::string> names;
    for (Err r = m->find_first("C:\\M\\*.*", 0x16, dta); r == Err::None; r = m->find_next(dta))
        names.insert(reinterpret_cast<char*>(dta + kDtaName));
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "UNDER.TXT"}));
}

// The end of the run leaves no process behind: the inotify instance, whose
// teardown the kernel makes the last closer wait for, is let go without a
// child. A subreaper process runs the machine in a child and then finds
// nothing else to wait for (a grandchild left behind would be handed to it).
TEST(Watch, TheEndOfTheRunLeavesNoProcessBehind) {
    NEEDS_INOTIFY();
    Listed l;
    ASSERT_FALSE(l.m->dirs_changed());
    const pid_t reaper = ::fork();
    ASSERT_GE(reaper, 0);
    if (reaper == 0) {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t run = ::fork();
        if (run < 0) ::_exit(2);
        if (run == 0) {
            l.m->end_of_run();
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(run, &status, 0) != run || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ::_exit(3);
        const pid_t other = ::waitpid(-1, nullptr, 0);
        ::_exit(other == -1 && errno == ECHILD ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(reaper, &status, 0), reaper);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a process outlived the run; 2, 3: the run could not be made";
}

// Setting a watch leaves the process's working directory where it is at
// that moment, also after the process moved elsewhere between two watches:
// to another directory, or to the same directory through a bind mount
// (the same inode, another mount).
TEST(Watch, SettingOneLeavesTheWorkingDirectoryWhereItIs) {
    NEEDS_INOTIFY();
    Tree t;
    for (const char* d : {"c/A", "c/B", "c/C", "first", "second", "bound"}) t.dir(d);
    const fs::path before = fs::current_path();
    auto m = machine_for(t);
    fs::current_path(t.path("first"));
    m->watch_dirs({"C:\\", "C:\\A"});
    EXPECT_EQ(fs::current_path(), fs::path(t.path("first")));
    fs::current_path(t.path("second"));
    m->watch_dirs({"C:\\", "C:\\A", "C:\\B"});
    EXPECT_EQ(fs::current_path(), fs::path(t.path("second")));
    if (::mount(t.path("second").c_str(), t.path("bound").c_str(), nullptr, MS_BIND, nullptr) != 0) {
        std::printf("not run: the bind mount case (mount --bind failed: %s)\n", std::strerror(errno));
    } else {
        fs::current_path(t.path("bound"));
        m->watch_dirs({"C:\\", "C:\\A", "C:\\B", "C:\\C"});
        EXPECT_EQ(fs::current_path(), fs::path(t.path("bound")));
        fs::current_path(before);
        m.reset();  // the machine lets go of where the working directory was
        EXPECT_EQ(::umount2(t.path("bound").c_str(), 0), 0) << std::strerror(errno);
    }
    fs::current_path(before);
}
