// SPDX-License-Identifier: MIT
// Delete moves files to the desktop's trash: the record the file manager
// reads, files of the same name kept side by side, files that cannot go to
// a trash kept in place, DIRASSIST_TRASH=off, and trash directories never
// shown through DOS.
//
// The whole test program runs with a temporary home (made before the first
// test, removed after the last); the drives lie in fresh trees on the same
// file system, so their files go to that home's trash, except where a test
// mounts a file system of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "pc/dos.h"
#include "support/tree.h"
#include "support/capture.h"

using namespace pc::dos;
using dostest::Tree;
namespace fs = std::filesystem;

namespace {

class TrashHome : public ::testing::Environment {
public:
    static const std::string& dir() {
        static const support::TempDir d("dostrash");
        if (!d.made()) std::abort();
        return d.path();
    }
    static std::string home() { return dir() + "/home"; }
    // XDG_DATA_HOME away from ~/.local/share: the trash must follow it.
    static std::string trash() { return home() + "/data/Trash"; }

    void SetUp() override {
        fs::create_directories(home());
        ::setenv("HOME", home().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home() + "/data").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir(), ec);
    }
};

[[maybe_unused]] auto* const g_home = ::testing::AddGlobalTestEnvironment(new TrashHome);

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A key's value in a .trashinfo record ("" when missing).
std::string field(const std::string& info, const std::string& key) {
    std::istringstream in(info);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    return "";
}

// The clock the record's time is read from (time() is the coarse clock,
// which may still show the second before).
std::string local_now() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::time_t t = ts.tv_sec;
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// name -> attribute of every entry find-first/next returns, "." and ".." left out.
std::map<std::string, int> find_all(Machine& m, const std::string& pattern) {
    std::map<std::string, int> out;
    uint8_t dta[64] = {};
    for (Err e = m.find_first(pattern, 0x16, dta); e == Err::None; e = m.find_next(dta)) {
        std::string n = reinterpret_cast<char*>(dta + kDtaName);
        if (n != "." && n != "..") out[n] = dta[kDtaAttr];
    }
    return out;
}

class Trash : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    static void clear() {
        std::error_code ec;
        fs::remove_all(TrashHome::trash(), ec);
    }
    std::unique_ptr<Machine> machine_on(const std::string& c_dir) {
        Config cfg;
        cfg.drives[2] = c_dir;
        cfg.start_dir = c_dir;
        cfg.trash = true;
        return std::make_unique<Machine>(cfg);
    }
    // Names in the trash's files directory.
    static std::set<std::string> trashed() {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(TrashHome::trash() + "/files", ec))
            out.insert(e.path().filename());
        return out;
    }
    static std::string info(const std::string& name) {
        return slurp(TrashHome::trash() + "/info/" + name + ".trashinfo");
    }

    Tree t;
};

TEST_F(Trash, ErasedFileGoesToTheTrashWithItsRecord) {
    struct Case {
        const char* host;     // below the tree
        const char* link_to;  // the entry is a symlink to this (nullptr: a file)
        const char* dos;
        const char* path;     // expected Path= below the tree, URL-escaped
    } cases[] = {
        {"c/README.TXT", nullptr, "C:\\README.TXT", "c/README.TXT"},
        {"c/my file%.txt", nullptr, "C:\\MYFILE~1.TXT", "c/my%20file%25.txt"},
        {"c/Sub Dir/notes.txt", nullptr, "C:\\SUBDIR~1\\NOTES.TXT", "c/Sub%20Dir/notes.txt"},
        {"c/LINK.TXT", "TARGET.TXT", "C:\\LINK.TXT", "c/LINK.TXT"},  // the link goes, not its target
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dos);
        clear();
        t.file("c/TARGET.TXT", "target");
        if (k.link_to) t.link(k.link_to, k.host);
        else t.file(k.host, "contents");
        auto m = machine_on(t.path("c"));

        std::string before = local_now();
        ASSERT_EQ(m->unlink(k.dos), Err::None);
        std::string after = local_now();

        EXPECT_FALSE(t.exists(k.host));
        EXPECT_EQ(m->get_attr(k.dos).err, Err::FileNotFound);
        EXPECT_EQ(t.read("c/TARGET.TXT"), "target");
        auto files = trashed();
        ASSERT_EQ(files.size(), 1u);
        std::string name = *files.begin();
        std::string in_trash = TrashHome::trash() + "/files/" + name;
        if (k.link_to) {
            ASSERT_TRUE(fs::is_symlink(in_trash));
            EXPECT_EQ(fs::read_symlink(in_trash), k.link_to);
        } else {
            EXPECT_EQ(slurp(in_trash), "contents");
        }
        std::string rec = info(name);
        EXPECT_EQ(rec.compare(0, 12, "[Trash Info]"), 0) << rec;
        EXPECT_EQ(field(rec, "Path"), t.path(k.path));
        std::string when = field(rec, "DeletionDate");
        EXPECT_GE(when, before);
        EXPECT_LE(when, after);
    }
}

// A directory whose real name ends in " (deleted)", the text the kernel
// appends to the path of a removed one, is a directory like any other.
TEST_F(Trash, ADirectoryNamedAsARemovedOneTakesErasesLikeAnyOther) {
    t.file("c/OLD (deleted)/A.TXT", "contents");
    auto m = machine_on(t.path("c"));
    const auto root = find_all(*m, "C:\\*.*");
    ASSERT_EQ(root.size(), 1u);
    const std::string dir = root.begin()->first;
    ASSERT_EQ(m->unlink("C:\\" + dir + "\\A.TXT"), Err::None);
    EXPECT_FALSE(t.exists("c/OLD (deleted)/A.TXT"));
    ASSERT_EQ(trashed(), (std::set<std::string>{"A.TXT"}));
    EXPECT_EQ(field(info("A.TXT"), "Path"), t.path("c/OLD%20(deleted)/A.TXT"));
}

TEST_F(Trash, TwoFilesOfOneNameAreBothKept) {
    t.file("c/A.TXT", "one");
    install_machine(machine_on(t.path("c")));
    Machine& m = machine();
    ASSERT_EQ(m.unlink("C:\\A.TXT"), Err::None);

    // The name is free at once; the second copy goes through the run-time
    // library's remove.
    auto h = m.create_new("C:\\A.TXT", 0);
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(m.write(h.value, "two", 3).value, 3);
    m.close(h.value);
    EXPECT_EQ(pc::remove("C:\\A.TXT"), 0);
    install_machine(nullptr);

    EXPECT_FALSE(t.exists("c/A.TXT"));
    auto files = trashed();
    ASSERT_EQ(files.size(), 2u);
    std::multiset<std::string> contents;
    for (const auto& f : files) {
        contents.insert(slurp(TrashHome::trash() + "/files/" + f));
        EXPECT_EQ(field(info(f), "Path"), t.path("c/A.TXT")) << f;
    }
    EXPECT_EQ(contents, (std::multiset<std::string>{"one", "two"}));
}

// The trash is opened once and used again only while its paths still lead
// to the same directories: one emptied (removed whole) between two deletes
// is made again; one whose files/ became a link is refused, and nothing
// reaches the link's target.
TEST_F(Trash, TrashChangedBetweenDeletesIsLookedAtAgain) {
    struct Case {
        const char* what;
        void (*change)(const Tree&);
        Err second;
    } cases[] = {
        {"trash emptied", [](const Tree&) { fs::remove_all(TrashHome::trash()); }, Err::None},
        {"files/ now a link",
         [](const Tree& t) {
             fs::remove_all(TrashHome::trash() + "/files");
             t.dir("elsewhere");
             fs::create_directory_symlink(t.path("elsewhere"), TrashHome::trash() + "/files");
         },
         Err::AccessDenied},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        clear();
        t.file("c/ONE.TXT", "one");
        t.file("c/TWO.TXT", "two");
        auto m = machine_on(t.path("c"));
        ASSERT_EQ(m->unlink("C:\\ONE.TXT"), Err::None);
        k.change(t);
        EXPECT_EQ(m->unlink("C:\\TWO.TXT"), k.second);
        if (k.second == Err::None) {
            EXPECT_EQ(trashed(), (std::set<std::string>{"TWO.TXT"}));
            EXPECT_EQ(field(info("TWO.TXT"), "Path"), t.path("c/TWO.TXT"));
        } else {
            EXPECT_EQ(t.read("c/TWO.TXT"), "two");
            EXPECT_TRUE(fs::is_empty(t.path("elsewhere")));
            EXPECT_FALSE(fs::exists(TrashHome::trash() + "/info/TWO.TXT.trashinfo"));
        }
    }
}

TEST_F(Trash, FileThatCannotBeTrashedStays) {
    struct Case {
        const char* what;
        void (*setup)(const Tree&);
        const char* dos;
        const char* host;
    } cases[] = {
        {"read-only file", [](const Tree& t) { t.chmod("c/KEEP.TXT", 0444); }, "C:\\KEEP.TXT",
         "c/KEEP.TXT"},
        {"directory", [](const Tree& t) { t.dir("c/FOLDER"); }, "C:\\FOLDER", "c/FOLDER"},
        {"trash cannot be made",
         [](const Tree&) {
             fs::create_directories(TrashHome::home() + "/data");
             std::ofstream(TrashHome::trash()) << "in the way";
         },
         "C:\\KEEP.TXT", "c/KEEP.TXT"},
        {"record cannot be written",
         [](const Tree&) {
             fs::create_directories(TrashHome::trash() + "/files");
             std::ofstream(TrashHome::trash() + "/info") << "in the way";
         },
         "C:\\KEEP.TXT", "c/KEEP.TXT"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        clear();
        t.file("c/KEEP.TXT", "precious");
        k.setup(t);
        auto m = machine_on(t.path("c"));
        EXPECT_EQ(m->unlink(k.dos), Err::AccessDenied);
        EXPECT_TRUE(t.exists(k.host));
        EXPECT_EQ(t.read("c/KEEP.TXT"), "precious");
        EXPECT_EQ(find_all(*m, "C:\\*.*").count(k.dos + 3), 1u);
        EXPECT_TRUE(trashed().empty());
        t.chmod("c/KEEP.TXT", 0644);
    }
}

TEST_F(Trash, OffInTheEnvironmentUnlinks) {
    struct Case {
        const char* value;  // DIRASSIST_TRASH (nullptr: not set)
        bool trashed;
    } cases[] = {{nullptr, true}, {"on", true}, {"off", false}, {"OFF", false}, {"0", false}};
    const char* old = std::getenv("DIRASSIST_TRASH");
    std::string saved = old ? old : "";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value ? k.value : "(unset)");
        clear();
        t.file("c/GONE.TXT", "x");
        if (k.value) ::setenv("DIRASSIST_TRASH", k.value, 1);
        else ::unsetenv("DIRASSIST_TRASH");
        ::setenv("DIRASSIST_DRIVE_C", t.path("c").c_str(), 1);
        Machine m(config_from_environment());
        EXPECT_EQ(m.unlink("C:\\GONE.TXT"), Err::None);
        EXPECT_FALSE(t.exists("c/GONE.TXT"));
        EXPECT_EQ(trashed().size(), k.trashed ? 1u : 0u);
    }
    ::unsetenv("DIRASSIST_DRIVE_C");
    if (old) ::setenv("DIRASSIST_TRASH", saved.c_str(), 1);
    else ::unsetenv("DIRASSIST_TRASH");
}

TEST_F(Trash, VolumeTrashAtTheDriveRootIsNotShown) {
    std::string uid = std::to_string(::geteuid());
    t.dir("c/.Trash/" + uid + "/files");
    t.dir("c/.Trash-" + uid + "/files");
    t.dir("c/.Trash-4321/info");
    t.file("c/KEEP.TXT");
    t.dir("c/.hidden");
    t.dir("c/SUB/.Trash-" + uid);  // not at the top of a drive or volume: an ordinary folder
    auto m = machine_on(t.path("c"));

    auto root = find_all(*m, "C:\\*.*");
    EXPECT_EQ(root.size(), 3u);
    EXPECT_TRUE(root.count("KEEP.TXT") && root.count("SUB"));
    for (const auto& [name, attr] : root) EXPECT_EQ(name.find("TRASH"), std::string::npos) << name;
    auto sub = find_all(*m, "C:\\SUB\\*.*");
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub.begin()->second, kDirectory | kHidden);
}

TEST_F(Trash, HomeTrashInsideADriveIsNotShownNorReachable) {
    // C: is the home, so the home trash lies inside the drive.
    std::string home = TrashHome::home();
    std::ofstream(home + "/OLD.TXT") << "old";
    fs::create_symlink("data/Trash", home + "/TOTRASH");
    auto m = machine_on(home);
    ASSERT_EQ(m->unlink("C:\\OLD.TXT"), Err::None);
    ASSERT_EQ(trashed(), (std::set<std::string>{"OLD.TXT"}));

    EXPECT_EQ(find_all(*m, "C:\\*.*"), (std::map<std::string, int>{{"DATA", kDirectory}}));
    EXPECT_TRUE(find_all(*m, "C:\\DATA\\*.*").empty());
    for (const char* p : {"C:\\DATA\\TRASH", "C:\\TOTRASH"}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(m->chdir(p), Err::PathNotFound);
        EXPECT_NE(m->get_attr(std::string(p) + "\\FILES").err, Err::None);
        EXPECT_NE(m->open(std::string(p) + "\\FILES\\OLD.TXT", 0).err, Err::None);
    }
    fs::remove(home + "/TOTRASH");
}

// The home trash moved to a bigger disk inside a drive, its usual path a
// link to it: known by its identity, it is not listed under its own name
// there, nothing in it can be reached, and erases still go into it.
TEST_F(Trash, HomeTrashLinkedIntoADriveIsKnownByItsIdentity) {
    t.file("c/BIG/TRASHDIR/files/X.TXT", "trashed before");
    t.file("c/BIG/TRASHDIR/info/X.TXT.trashinfo", "[Trash Info]\nPath=/x/X.TXT\n");
    t.file("c/BIG/A.TXT", "a");
    fs::create_directories(fs::path(TrashHome::trash()).parent_path());
    fs::create_directory_symlink(t.path("c/BIG/TRASHDIR"), TrashHome::trash());
    auto m = machine_on(t.path("c"));
    EXPECT_EQ(find_all(*m, "C:\\BIG\\*.*"), (std::map<std::string, int>{{"A.TXT", kArchive}}));
    uint8_t dta[64] = {};
    EXPECT_NE(m->find_first("C:\\BIG\\TRASHDIR\\FILES\\*.*", 0x16, dta), Err::None);
    EXPECT_NE(m->chdir("C:\\BIG\\TRASHDIR"), Err::None);
    EXPECT_NE(m->unlink("C:\\BIG\\TRASHDIR\\FILES\\X.TXT"), Err::None);
    EXPECT_NE(m->open("C:\\BIG\\TRASHDIR\\INFO\\X.TXT.TRA", 0).err, Err::None);
    EXPECT_NE(m->mkdir("C:\\BIG\\TRASHDIR\\NEW"), Err::None);
    EXPECT_NE(m->rename("C:\\BIG\\TRASHDIR\\FILES\\X.TXT", "C:\\BIG\\X.TXT"), Err::None);
    EXPECT_EQ(t.read("c/BIG/TRASHDIR/files/X.TXT"), "trashed before");
    EXPECT_FALSE(t.exists("c/BIG/TRASHDIR/NEW"));
    // An erase goes into it as into any home trash.
    ASSERT_EQ(m->unlink("C:\\BIG\\A.TXT"), Err::None);
    EXPECT_EQ(t.read("c/BIG/TRASHDIR/files/A.TXT"), "a");
    EXPECT_EQ(field(t.read("c/BIG/TRASHDIR/info/A.TXT.trashinfo"), "Path"), t.path("c/BIG/A.TXT"));
    EXPECT_EQ(find_all(*m, "C:\\BIG\\*.*"), (std::map<std::string, int>{}));
    fs::remove(TrashHome::trash());
}

TEST_F(Trash, ADirectoryInATrashIsNeverADrive) {
    // The home trash, a directory inside it, and one below a volume's
    // .Trash-<uid> are left unmapped; an ordinary directory beside them is
    // a drive as before.
    fs::create_directories(TrashHome::trash() + "/files");
    dostest::Tree t;
    t.dir("vol/.Trash-1000/files");
    t.dir("plain");
    pc::dos::Config cfg;
    cfg.drives[2] = t.path("plain");
    cfg.drives[3] = TrashHome::trash();
    cfg.drives[4] = TrashHome::trash() + "/files";
    cfg.drives[5] = t.path("vol/.Trash-1000/files");
    cfg.start_dir = t.path("plain");
    support::capture_stderr();
    pc::dos::Machine m(cfg);
    const std::string err = support::captured_stderr();
    EXPECT_TRUE(m.mapped(2));
    for (int d : {3, 4, 5}) EXPECT_FALSE(m.mapped(d)) << static_cast<char>('A' + d);
    EXPECT_NE(err.find("drive D: ("), std::string::npos) << err;
}

}  // namespace

namespace {

// The home directory on a small file system of its own, holding the home
// trash and the drive beside it; unmounted again afterwards.
class FullDisk {
public:
    FullDisk() {
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=256k,mode=0755") < 0) {
            why_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        fs::create_directories(dir_ + "/data");
    }
    ~FullDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Writes a filler file until the file system is full.
    void fill() const {
        int fd = ::open((dir_ + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        static const char block[4096] = {};
        while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {}
        if (fd >= 0) {
            while (::write(fd, block, 1) > 0) {}
            ::close(fd);
        }
    }
    void make_room() const { ::unlink((dir_ + "/FILLER").c_str()); }

private:
    std::string dir_ = TrashHome::home();
    bool mounted_ = false;
    std::string why_;
};

}  // namespace

// On a full disk the record cannot be written: the file stays where it was,
// no record (empty or cut) is left behind, and the delete is refused. With
// room again the same delete goes through with a whole record.
TEST_F(Trash, FullDiskKeepsTheFileAndLeavesNoRecord) {
    FullDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "not run: " << disk.why();
    const std::string c = TrashHome::home() + "/data/c";
    fs::create_directories(TrashHome::trash() + "/files");
    fs::create_directories(TrashHome::trash() + "/info");
    fs::create_directories(c);
    std::ofstream(c + "/KEEP.TXT") << "precious";
    disk.fill();
    auto m = machine_on(c);

    EXPECT_EQ(m->unlink("C:\\KEEP.TXT"), Err::AccessDenied);
    EXPECT_EQ(slurp(c + "/KEEP.TXT"), "precious");
    EXPECT_TRUE(trashed().empty());
    EXPECT_TRUE(fs::is_empty(TrashHome::trash() + "/info"));
    EXPECT_EQ(find_all(*m, "C:\\*.*").count("KEEP.TXT"), 1u);

    disk.make_room();
    ASSERT_EQ(m->unlink("C:\\KEEP.TXT"), Err::None);
    EXPECT_FALSE(fs::exists(c + "/KEEP.TXT"));
    ASSERT_EQ(trashed(), (std::set<std::string>{"KEEP.TXT"}));
    EXPECT_EQ(slurp(TrashHome::trash() + "/files/KEEP.TXT"), "precious");
    EXPECT_EQ(field(info("KEEP.TXT"), "Path"), c + "/KEEP.TXT");
}

// Links on the drive that lead into a trash (a volume trash's info/ and
// files/, a record itself, the trash folder, the home trash's files/) are
// neither listed nor followed: nothing in a trash can be listed, opened or
// erased through them.
TEST_F(Trash, LinksIntoATrashAreNeitherListedNorFollowed) {
    const std::string home = TrashHome::home();
    const std::string vol = ".Trash-" + std::to_string(::geteuid());
    fs::create_directories(TrashHome::trash() + "/files");
    std::ofstream(TrashHome::trash() + "/files/OLD.TXT") << "home trash file";
    t.file("c/" + vol + "/files/OLD.TXT", "volume trash file");
    t.file("c/" + vol + "/info/OLD.TXT.trashinfo", "[Trash Info]\nPath=/x/OLD.TXT\n");
    t.file("c/KEEP.TXT", "keep");
    t.link(vol + "/info", "c/TI");
    t.link(vol + "/files", "c/TF");
    t.link(vol + "/files/OLD.TXT", "c/OLD.TXT");
    t.link("../" + vol, "c/SUB/TRASH");
    fs::create_symlink(t.path("c"), home + "/C");  // C: is the home, holding the home trash
    fs::create_symlink("data/Trash/files", home + "/HTF");
    const auto before = t.contents("c/" + vol);
    const std::string home_file = slurp(TrashHome::trash() + "/files/OLD.TXT");

    for (const std::string& drive : {t.path("c"), home}) {
        SCOPED_TRACE(drive);
        auto m = machine_on(drive);
        auto root = find_all(*m, "C:\\*.*");
        for (const char* n : {"TI", "TF", "OLD.TXT", "HTF"}) EXPECT_EQ(root.count(n), 0u) << n;
        EXPECT_TRUE(find_all(*m, "C:\\SUB\\*.*").empty());
        for (const char* p : {"C:\\TI", "C:\\TF", "C:\\SUB\\TRASH", "C:\\HTF", "C:\\C\\TI"}) {
            SCOPED_TRACE(p);
            const std::string dir = p;
            EXPECT_TRUE(find_all(*m, dir + "\\*.*").empty());
            EXPECT_EQ(m->chdir(dir), Err::PathNotFound);
            EXPECT_NE(m->unlink(dir + "\\OLD.TXT"), Err::None);
            EXPECT_NE(m->unlink(dir + "\\FILES\\OLD.TXT"), Err::None);
            EXPECT_NE(m->open(dir + "\\OLD.TXT", 0).err, Err::None);
        }
        EXPECT_NE(m->open("C:\\OLD.TXT", 0).err, Err::None);
        EXPECT_NE(m->unlink("C:\\OLD.TXT"), Err::None);
        EXPECT_EQ(m->unlink("C:\\KEEP.TXT") == Err::None, drive == t.path("c"));
    }
    EXPECT_EQ(t.contents("c/" + vol), before);
    EXPECT_EQ(slurp(TrashHome::trash() + "/files/OLD.TXT"), home_file);
    fs::remove(home + "/C");
    fs::remove(home + "/HTF");
}

namespace {

// A small ext4 file system on a loop device, mounted in a fresh tree: a
// volume other than the home's, so erased files go to its own trash.
class Volume {
public:
    Volume() {
        t_.dir("mnt");
        const std::string img = t_.path("disk.img"), mnt = t_.path("mnt");
        if (std::system(("truncate -s 8M " + img + " && mkfs.ext4 -q -F " + img +
                         " >/dev/null 2>&1").c_str()) != 0) {
            why_ = "mkfs.ext4 failed";
            return;
        }
        if (std::system(("mount -o loop " + img + " " + mnt + " >/dev/null 2>&1").c_str()) != 0) {
            why_ = "mounting a loop device failed (no loop devices, or not allowed here)";
            return;
        }
        mounted_ = true;
    }
    ~Volume() {
        if (mounted_) ::umount2(t_.path("mnt").c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::string path(const std::string& rel = "") const { return t_.path(rel.empty() ? "mnt" : "mnt/" + rel); }

private:
    Tree t_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace

// Files on another volume go to its trash: the administrator's .Trash/<uid>
// when .Trash is a sticky directory, else the user's .Trash-<uid>, made when
// missing, with the record's path relative to the volume's top. A .Trash-<uid>
// that is a link, or that others may write to, is not used: the file stays.
TEST_F(Trash, OtherVolumesUseTheirOwnTrash) {
    Volume vol;
    if (!vol.mounted()) GTEST_SKIP() << "not run: " << vol.why();
    const std::string uid = std::to_string(::geteuid());
    struct Case {
        const char* what;
        void (*setup)(const Volume&, const std::string& uid);
        const char* trash;  // where the file goes below the volume; nullptr: it stays
    } cases[] = {
        {"nothing there yet", [](const Volume&, const std::string&) {}, ".Trash-U"},
        {"administrator's trash",
         [](const Volume& v, const std::string&) {
             fs::create_directory(v.path(".Trash"));
             ::chmod(v.path(".Trash").c_str(), 01777);
         },
         ".Trash/U"},
        {"administrator's trash without the sticky bit",
         [](const Volume& v, const std::string&) {
             fs::create_directory(v.path(".Trash"));
             ::chmod(v.path(".Trash").c_str(), 0777);
         },
         ".Trash-U"},
        {"user's trash is a link",
         [](const Volume& v, const std::string& uid) {
             fs::create_directory(v.path("elsewhere"));
             fs::create_directory_symlink("elsewhere", v.path(".Trash-" + uid));
         },
         nullptr},
        {"user's trash open to others",
         [](const Volume& v, const std::string& uid) {
             fs::create_directory(v.path(".Trash-" + uid));
             ::chmod(v.path(".Trash-" + uid).c_str(), 0777);
         },
         nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const char* n : {".Trash", "elsewhere", "c"}) fs::remove_all(vol.path(n));
        fs::remove_all(vol.path(".Trash-" + uid));
        fs::create_directories(vol.path("c/Sub Dir"));
        std::ofstream(vol.path("c/Sub Dir/A.TXT")) << "on the volume";
        k.setup(vol, uid);
        auto m = machine_on(vol.path("c"));

        if (!k.trash) {
            EXPECT_EQ(m->unlink("C:\\SUBDIR~1\\A.TXT"), Err::AccessDenied);
            EXPECT_EQ(slurp(vol.path("c/Sub Dir/A.TXT")), "on the volume");
            if (fs::exists(vol.path("elsewhere"))) {
                EXPECT_TRUE(fs::is_empty(vol.path("elsewhere")));
            }
            continue;
        }
        ASSERT_EQ(m->unlink("C:\\SUBDIR~1\\A.TXT"), Err::None);
        EXPECT_FALSE(fs::exists(vol.path("c/Sub Dir/A.TXT")));
        std::string dir = k.trash;
        dir.replace(dir.find('U'), 1, uid);
        EXPECT_EQ(slurp(vol.path(dir + "/files/A.TXT")), "on the volume");
        EXPECT_EQ(field(slurp(vol.path(dir + "/info/A.TXT.trashinfo")), "Path"), "c/Sub%20Dir/A.TXT");
        struct ::stat st;
        ASSERT_EQ(::lstat(vol.path(dir).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(trashed().empty());  // not the home trash
    }
}
