// SPDX-License-Identifier: MIT
// Renames and moves to the trash on file systems that refuse
// renameat2(RENAME_NOREPLACE) (NFS, CIFS, FUSE: bindfs does), some without
// hard links too: the file is renamed or trashed, an existing name is never
// replaced, and a new version that another program saves onto the file's
// name at the moment between the steps (as editors save: a temporary file
// renamed over the name) is never deleted.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <atomic>
#include <thread>
#include <vector>

#include "dos/hostops.h"
#include "pc/dos.h"
#include "support/tree.h"
#include "support/until.h"

using namespace pc::dos;
using dostest::Tree;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Where the race saves its new version, and whether it is armed.
std::string g_race_file;
bool g_race_armed = false;

void save_new_version() {
    if (!g_race_armed) return;
    g_race_armed = false;
    const std::string tmp = fs::path(g_race_file).parent_path() / "editor.tmp";
    std::ofstream(tmp) << "new version";
    fs::rename(tmp, g_race_file);
}

// An encfs volume made in paranoia mode (external IV chaining, so no hard
// links), its key then derived again for 5 ms instead of the mode's 3 s so
// that each mount is quick. The password is this test's own.
const char kEncfsVolume[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="7">
    <cfg class_id="0" tracking_level="0" version="20">
        <version>20100713</version>
        <creator>EncFS 1.9.5</creator>
        <cipherAlg class_id="1" tracking_level="0" version="0">
            <name>ssl/aes</name>
            <major>3</major>
            <minor>0</minor>
        </cipherAlg>
        <nameAlg>
            <name>nameio/block</name>
            <major>4</major>
            <minor>0</minor>
        </nameAlg>
        <keySize>256</keySize>
        <blockSize>1024</blockSize>
        <plainData>0</plainData>
        <uniqueIV>1</uniqueIV>
        <chainedNameIV>1</chainedNameIV>
        <externalIVChaining>1</externalIVChaining>
        <blockMACBytes>8</blockMACBytes>
        <blockMACRandBytes>0</blockMACRandBytes>
        <allowHoles>1</allowHoles>
        <encodedKeySize>52</encodedKeySize>
        <encodedKeyData>
yEBE8cpd7dehYySyl4BVVDdNjQHIerWb835cJvD5gCeXM88W2RKMKnh17z8tRDfs+sLfLg==
</encodedKeyData>
        <saltLen>20</saltLen>
        <saltData>
YO7OAqjEnMP+ZicI56tE6ewtWZU=
</saltData>
        <kdfIterations>9925</kdfIterations>
        <desiredKDFDuration>5</desiredKDFDuration>
    </cfg>
</boost_serialization>
)";

// A FUSE mount of a directory of the tree: bindfs (which refuses
// RENAME_NOREPLACE with EINVAL, as many network file systems do), or encfs
// in paranoia mode (which refuses hard links as well).
class Fuse {
public:
    enum Kind { bindfs, encfs };
    Fuse(const Tree& t, Kind kind) : mnt_(t.path("mnt")), daemon_(kind == bindfs ? "bindfs" : "encfs") {
        t.dir("src");
        t.dir("mnt");
        if (std::system(("command -v " + daemon_ + " >/dev/null 2>&1").c_str()) != 0) {
            why_ = daemon_ + " is not installed (Debian package " + daemon_ + ")";
            return;
        }
        const std::string src = t.path("src");
        if (kind == encfs) std::ofstream(src + "/.encfs6.xml") << kEncfsVolume;
        const std::string cmd = kind == bindfs
                                    ? "bindfs --no-allow-other '" + src + "' '" + mnt_ + "'"
                                    : "encfs --extpass='echo test-only-password' '" + src + "' '" + mnt_ + "'";
        if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) {
            why_ = daemon_ + " could not mount (no /dev/fuse, or not allowed here)";
            return;
        }
        mounted_ = true;
    }
    ~Fuse() {
        if (mounted_ && std::system(("fusermount -u '" + mnt_ + "' >/dev/null 2>&1").c_str()) != 0)
            ::umount2(mnt_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return mnt_; }
    // Kills the daemon serving this mount (found by its command line), as
    // a crash or a lost link would end it; false when it is not found.
    bool kill_daemon() const {
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string pid = e.path().filename();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string cmd = slurp(e.path() / "cmdline");
            std::vector<std::string> args;
            for (std::size_t at = 0; at < cmd.size();) {
                const std::size_t end = cmd.find('\0', at);
                args.push_back(cmd.substr(at, end - at));
                at = end == std::string::npos ? cmd.size() : end + 1;
            }
            if (!args.empty() && fs::path(args[0]).filename() == daemon_ &&
                std::find(args.begin(), args.end(), mnt_) != args.end())
                return ::kill(std::stoi(pid), SIGKILL) == 0;
        }
        return false;
    }

private:
    std::string mnt_, daemon_, why_;
    bool mounted_ = false;
};

// Every file in the trashes the run may use (the home trash, a volume's at
// `top`), by content.
std::multiset<std::string> trashed(const std::string& top) {
    std::multiset<std::string> out;
    const std::string home_trash = std::string(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "") + "/Trash";
    for (const std::string& dir : {home_trash, top + "/.Trash-" + std::to_string(::geteuid())}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir + "/files", ec)) {
            out.insert(slurp(e.path()));
            EXPECT_TRUE(fs::exists(dir + "/info/" + e.path().filename().string() + ".trashinfo")) << e.path();
        }
    }
    return out;
}

void clear_trashes(const std::string& top) {
    std::error_code ec;
    if (const char* x = std::getenv("XDG_DATA_HOME")) fs::remove_all(std::string(x) + "/Trash", ec);
    fs::remove_all(top + "/.Trash-" + std::to_string(::geteuid()), ec);
}

// A machine's settings with C: at the host directory `dir`, started there.
Config drive_c(const std::string& dir, bool trash = false) {
    Config cfg;
    cfg.drives[2] = dir;
    cfg.start_dir = dir;
    cfg.trash = trash;
    return cfg;
}

struct Outcome {
    const char* at_old;  // content under the old name, nullptr: gone
    const char* at_new;  // under the new name (rename), nullptr: none
    std::multiset<std::string> in_trash;
};

TEST(RenameFallbacks, NothingButTheFileLookedUpIsEverRemoved) {
    Tree t, te;
    Fuse bind(t, Fuse::bindfs), enc(te, Fuse::encfs);
    for (const Fuse* f : {&bind, &enc})
        if (!f->mounted()) std::fprintf(stderr, "[ NOTE ] cases on FUSE not run: %s\n", f->why().c_str());
    const struct Fs {
        const char* what;
        const Fuse* mount;  // the FUSE mount, or nullptr: the tree, with renameat2 refused by the test
        bool no_links;      // hard links refused by the test too (encfs refuses them itself)
    } systems[] = {
        {"renameat2 refused", nullptr, false},
        {"renameat2 and links refused", nullptr, true},
        {"bindfs", &bind, false},
        {"bindfs, links refused", &bind, true},
        {"encfs in paranoia mode", &enc, false},
    };
    for (const Fs& f : systems) {
        SCOPED_TRACE(f.what);
        if (f.mount && !f.mount->mounted()) continue;
        const bool real_fuse = f.mount != nullptr;
        const bool no_links = f.no_links || f.mount == &enc;
        const std::string top = real_fuse ? f.mount->path() : t.path("plain");
        const std::string c = top + "/c";
        const struct Case {
            const char* what;
            bool erase;  // erase to the trash, else rename A.TXT to B.TXT
            bool race;   // a new version saved onto A.TXT between the steps
            Outcome want;
        } cases[] = {
            {"rename", false, false, {nullptr, "original", {}}},
            {"rename, new version saved meanwhile", false, true,
             // With links the file renamed keeps its new name and the new
             // version its old one; without, the rename takes whatever
             // stands on the old name by then (the new version).
             no_links ? Outcome{nullptr, "new version", {}} : Outcome{"new version", "original", {}}},
            {"erase", true, false, {nullptr, nullptr, {"original"}}},
            {"erase, new version saved meanwhile", true, true, {nullptr, nullptr, {"new version"}}},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            fs::remove_all(c);
            fs::create_directories(c);
            clear_trashes(top);
            std::ofstream(c + "/A.TXT") << "original";
            g_race_file = c + "/A.TXT";
            g_race_armed = k.race;
            host::test_rename_fallbacks(!real_fuse, f.no_links, save_new_version);
            Machine m(drive_c(c, true));
            const Err e = k.erase ? m.unlink("C:\\A.TXT") : m.rename("C:\\A.TXT", "C:\\B.TXT");
            host::test_rename_fallbacks(false, false, nullptr);
            EXPECT_EQ(e, Err::None);
            EXPECT_FALSE(g_race_armed) << "the race never ran: the fallback was not taken";
            EXPECT_EQ(fs::exists(c + "/A.TXT") ? slurp(c + "/A.TXT") : "(gone)",
                      k.want.at_old ? k.want.at_old : "(gone)");
            if (!k.erase) {
                EXPECT_EQ(fs::exists(c + "/B.TXT") ? slurp(c + "/B.TXT") : "(none)", k.want.at_new);
            }
            EXPECT_EQ(trashed(top), k.want.in_trash);
            // Nothing else was left behind in the directory.
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& e2 : fs::directory_iterator(c)) ++entries;
            EXPECT_EQ(entries, (k.want.at_old ? 1u : 0u) + (k.want.at_new ? 1u : 0u));
        }
        // A rename never replaces an existing name.
        fs::remove_all(c);
        fs::create_directories(c);
        std::ofstream(c + "/A.TXT") << "a";
        std::ofstream(c + "/B.TXT") << "b";
        host::test_rename_fallbacks(!real_fuse, f.no_links, nullptr);
        {
            Machine m(drive_c(c));
            EXPECT_NE(m.rename("C:\\A.TXT", "C:\\B.TXT"), Err::None);
            // A directory takes its new name as well.
            fs::create_directory(c + "/D");
            EXPECT_EQ(m.rename("C:\\D", "C:\\E"), Err::None);
        }
        host::test_rename_fallbacks(false, false, nullptr);
        EXPECT_EQ(slurp(c + "/A.TXT"), "a");
        EXPECT_EQ(slurp(c + "/B.TXT"), "b");
        EXPECT_TRUE(fs::is_directory(c + "/E"));
        EXPECT_FALSE(fs::exists(c + "/D"));
    }
}

}  // namespace

namespace {

// A lost connection (a network file system's server gone, a FUSE daemon
// killed) is a drive that is not ready, never a missing file: a full
// directory must not read as empty, nor a directory as one to make.
TEST(LostConnection, ReadsAsDriveNotReady) {
    // C: holds a FUSE mount at C:\\NET whose daemon then dies: the drive's
    // own directory still answers, the mount answers ENOTCONN.
    Tree t;
    Fuse bind(t, Fuse::bindfs);
    if (!bind.mounted()) GTEST_SKIP() << "not run: " << bind.why();
    fs::create_directories(t.path("src/SUB"));
    std::ofstream(t.path("src/SUB/A.TXT")) << "a";
    std::ofstream(t.path("src/B.TXT")) << "b";
    Machine m(drive_c(t.path()));
    uint8_t dta[64] = {};
    ASSERT_EQ(m.find_first("C:\\MNT\\SUB\\*.*", 0x16, dta), Err::None);
    ASSERT_TRUE(bind.kill_daemon());
    // The daemon is gone once the mount answers ENOTCONN.
    struct ::stat st;
    int e = 0;
    testsupport::until([&] {
        e = ::stat(bind.path().c_str(), &st) < 0 ? errno : 0;
        return e == ENOTCONN;
    });
    ASSERT_EQ(e, ENOTCONN) << std::strerror(e);
    const struct {
        const char* what;
        Err got;
    } cases[] = {
        {"find in the mount", m.find_first("C:\\MNT\\*.*", 0x16, dta)},
        {"find below it", m.find_first("C:\\MNT\\SUB\\*.*", 0x16, dta)},
        {"chdir", m.chdir("C:\\MNT\\SUB")},
        {"open", m.open("C:\\MNT\\B.TXT", 0).err},
        {"attributes", m.get_attr("C:\\MNT\\SUB\\A.TXT").err},
        {"mkdir", m.mkdir("C:\\MNT\\NEW")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(static_cast<int>(k.got), static_cast<int>(Err::NotReady));
    }
}

}  // namespace

namespace {

// Changes made on a FUSE file system's far side (its backing directory
// here; the server of sshfs or NFS alike) never reach a watch on this
// machine: such a listing is read again at each use, so they show at once.
TEST(FarSideChanges, ShowAtTheNextUseOnAFuseMount) {
    Tree t;
    Fuse bind(t, Fuse::bindfs);
    if (!bind.mounted()) GTEST_SKIP() << "not run: " << bind.why();
    std::ofstream(t.path("src/A.TXT")) << "a";
    Machine m(drive_c(bind.path()));
    auto names = [&](const std::string& pattern) {
        std::set<std::string> out;
        uint8_t dta[64] = {};
        for (Err r = m.find_first(pattern, 0x16, dta); r == Err::None; r = m.find_next(dta))
            out.insert(reinterpret_cast<char*>(dta + kDtaName));
        return out;
    };
    EXPECT_EQ(names("C:\\*.*"), (std::set<std::string>{"A.TXT"}));
    fs::create_directory(t.path("src/NEWDIR"));
    std::ofstream(t.path("src/B.TXT")) << "b";
    fs::remove(t.path("src/A.TXT"));
    EXPECT_EQ(names("C:\\*.*"), (std::set<std::string>{"B.TXT", "NEWDIR"}));
    EXPECT_EQ(m.chdir("C:\\NEWDIR"), Err::None);
}

}  // namespace

namespace {

// The kernel refuses a confined lookup that goes through ".." (here a link
// to "..") with EAGAIN when a rename anywhere on the system raced with it,
// and asks the caller to try again: another program renaming files must
// never make a directory of the drive look absent.
TEST(ConfinedLookups, AreTakenAgainWhenARenameElsewhereRacesWithThem) {
    Tree t;
    t.dir("c/A/B");
    t.link("..", "c/A/B/UP");  // C:\A\B\UP is C:\A
    t.file("elsewhere/X", "x");
    auto machine = dostest::machine_for(t);
    Machine& m = *machine;
    std::atomic<bool> stop{false};
    std::thread renamer([&] {
        const std::string a = t.path("elsewhere/X"), b = t.path("elsewhere/Y");
        while (!stop) {
            ::rename(a.c_str(), b.c_str());
            ::rename(b.c_str(), a.c_str());
        }
    });
    int failed = 0;
    for (int i = 0; i < 3000; ++i) {
        if (m.chdir("C:\\A\\B\\UP\\B\\UP") != Err::None) ++failed;
        m.chdir("C:\\");
    }
    stop = true;
    renamer.join();
    EXPECT_EQ(failed, 0) << "lookups through the link failed while renames ran beside them";
}

}  // namespace
