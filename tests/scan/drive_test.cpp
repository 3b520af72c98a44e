// SPDX-License-Identifier: MIT
// Drive state: what SetDosEnv records (COMSPEC, the current directory, the
// cluster size, the paging state), ChangeDrive and DriveSet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/program.h"

namespace {

using progtest::Session;

// Sets COMSPEC on the host for one test (unset with nullopt), and puts the
// old value back afterwards.
class Comspec {
public:
    explicit Comspec(const std::optional<std::string>& v) {
        if (const char* old = std::getenv("COMSPEC")) old_ = old;
        set(v);
    }
    ~Comspec() { set(old_); }
    static void set(const std::optional<std::string>& v) {
        if (v) ::setenv("COMSPEC", v->c_str(), 1);
        else ::unsetenv("COMSPEC");
    }

private:
    std::optional<std::string> old_;
};

int32_t dos_cluster(unsigned drive) {
    pc::diskfree_t df{};
    if (pc::_dos_getdiskfree(drive, &df) != 0) return -1;
    return static_cast<int32_t>(df.sectors_per_cluster) * df.bytes_per_sector;
}

TEST(SetDosEnv, DerivesTheInterpreterDirectoryFromComspecOnce) {
    struct Case {
        std::optional<std::string> comspec;
        std::string want;
    };
    const std::string a47(47, 'A'), a48(48, 'A');
    const Case cases[] = {
        {"C:\\DOS\\COMMAND.COM", "C:\\DOS"},
        {"C:\\COMMAND.COM", ""},                      // one backslash: the root
        {"C:\\" + a47 + "\\COMMAND.COM", "C:\\" + a47},  // second backslash at position 50
        {"C:\\" + a48 + "\\COMMAND.COM", ""},         // ... at 51, beyond the span
        {"C:\\DOS  \\COMMAND.COM", "C:\\DOS"},        // trailing blanks cut
        {"COMMAND.COM", ""},
        {std::nullopt, ""},                           // the DOS default C:\COMMAND.COM
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comspec.value_or("(unset)"));
        Session s;
        Comspec env(c.comspec);
        dos_dir[0] = 0;
        SetDosEnv();
        EXPECT_EQ(std::string(dos_dir), c.want);
    }

    Session s;
    Comspec env(std::string("C:\\DOS\\COMMAND.COM"));
    dos_dir[0] = 0;
    SetDosEnv();
    Comspec::set(std::string("D:\\OTHER\\SHELL.EXE"));
    SetDosEnv();
    EXPECT_STREQ(dos_dir, "C:\\DOS");  // derived once only
}

TEST(SetDosEnv, RecordsTheDriveDirectoryAndClusterAndResetsPaging) {
    Session s;
    s.tree().dir("c/WORK");
    ASSERT_EQ(pc::chdir("C:\\WORK"), 0);
    dir_bytes = 99;
    env_page = 11;
    env_down = -1;
    env_page_num = 4;
    cluster_size = 0;
    SetDosEnv();
    EXPECT_EQ(old_drive, 3);
    EXPECT_STREQ(cur_dir, "C:\\WORK");
    EXPECT_EQ(cluster_size, dos_cluster(3));
    EXPECT_GT(cluster_size, 0);
    EXPECT_EQ(dir_bytes, 0);
    EXPECT_EQ(env_page, 22);
    EXPECT_EQ(env_down, 0);
    EXPECT_EQ(env_page_num, 300);

    // From D: the same for D:.
    s.tree().dir("d/HERE");
    ASSERT_EQ(ChangeDrive(4, "D:\\HERE"), 0);
    SetDosEnv();
    EXPECT_EQ(old_drive, 4);
    EXPECT_STREQ(cur_dir, "D:\\HERE");
}

TEST(SetDosEnv, ADirectoryThatDoesNotFitFiftyBytesKeepsTheOldOne) {
    // C:\ and five names of 8 make 47 characters.
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE";
    std::string dos = "C:\\" + deep;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    Session s;
    s.tree().dir("c/WORK");
    s.tree().dir("c/" + deep + "/F");   // 49 characters: fits with its terminator
    s.tree().dir("c/" + deep + "/GG");  // 50: does not
    ASSERT_EQ(pc::chdir("C:\\WORK"), 0);
    SetDosEnv();
    ASSERT_STREQ(cur_dir, "C:\\WORK");

    ASSERT_EQ(pc::chdir((dos + "\\F").c_str()), 0);
    SetDosEnv();
    EXPECT_EQ(std::string(cur_dir), dos + "\\F");

    ASSERT_EQ(pc::chdir((dos + "\\GG").c_str()), 0);
    SetDosEnv();
    EXPECT_EQ(std::string(cur_dir), dos + "\\F");  // kept, and current again
    char cwd[80];
    ASSERT_NE(pc::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dos + "\\F");

    // Nothing recorded before: the drive's root.
    ASSERT_EQ(pc::chdir((dos + "\\GG").c_str()), 0);
    cur_dir[0] = 0;
    SetDosEnv();
    EXPECT_STREQ(cur_dir, "C:\\");
    EXPECT_EQ(pc::_getdrive(), 3);
}

TEST(ChangeDrive, SelectsTheDriveThenChangesTheDirectory) {
    struct Case {
        int16_t drive;
        const char* path;
        int16_t result;
        int current_drive;
        const char* cwd;  // of the current drive afterwards
    };
    const Case cases[] = {
        {4, "D:\\X", 0, 4, "D:\\X"},
        {4, "D:\\NOPE", -1, 4, "D:\\"},  // the drive stays selected
        {26, "Z:\\", -1, 3, "C:\\"},     // no such drive: nothing changes
        {3, "D:\\X", 0, 3, "C:\\"},      // the path's drive letter decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Session s;
        s.tree().dir("d/X");
        EXPECT_EQ(ChangeDrive(c.drive, c.path), c.result);
        EXPECT_EQ(pc::_getdrive(), c.current_drive);
        char cwd[64];
        ASSERT_NE(pc::getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_STREQ(cwd, c.cwd);
    }
}

TEST(DriveSet, MeasuresTheDriveAndNeverLeavesZero) {
    Session s;
    const int32_t c = dos_cluster(3);
    ASSERT_GT(c, 0);
    cluster_size = 12345;
    DriveSet(3);
    EXPECT_EQ(cluster_size, c);
    EXPECT_EQ(cluster_size % 512, 0);

    DriveSet(26);  // no such drive: the size measured before stays
    EXPECT_EQ(cluster_size, c);

    for (int32_t before : {0, -4096}) {
        cluster_size = before;
        DriveSet(26);
        EXPECT_EQ(cluster_size, 512);
    }

    // A mapped drive that is not ready is no different.
    std::filesystem::remove_all(s.tree().path("d"));
    cluster_size = 0;
    DriveSet(4);
    EXPECT_EQ(cluster_size, 512);
}

}  // namespace
