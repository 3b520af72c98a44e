// SPDX-License-Identifier: MIT
// The int 21h and int 13h register interfaces and the run-time library on
// top of them, on the machine of the process (installed fresh per test).
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "hooks.h"
#include "pc/dos.h"
#include "support/tree.h"

using dostest::Tree;

namespace {

class Rt : public ::testing::Test {
protected:
    void SetUp() override {
        t.file("c/WORK/NOTE.TXT", "hello");
        t.file("c/FULL/IN.TXT");
        pc::dos::install_machine(dostest::machine_for(t));
        pc::c_errno = 0;
    }
    void TearDown() override { pc::dos::install_machine(nullptr); }

    // What a call writes to the standard error stream (the console keeps a
    // copy on the host's standard error).
    template <class F>
    std::string stderr_of(F f) {
        std::fflush(stderr);
        int saved = ::dup(2);
        std::string path = t.path("stderr.txt");
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
        f();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        return t.read("stderr.txt");
    }

    Tree t;
};

pc::REGS call21(uint8_t ah, pc::SREGS& s, uint16_t dx = 0, uint16_t cx = 0, uint8_t al = 0,
                uint16_t bx = 0) {
    pc::REGS in{}, out{};
    in.h.ah = ah;
    in.h.al = al;
    in.x.dx = dx;
    in.x.cx = cx;
    in.x.bx = bx;
    pc::int86x(0x21, &in, &out, &s);
    return out;
}

}  // namespace

TEST_F(Rt, RegisterInterface) {
    pc::SREGS s{};
    char path[] = "WORK\\NOTE.TXT";
    s.ds = reinterpret_cast<uint8_t*>(path);

    // The default DTA is the second half of the PSP; find-first fills it.
    pc::REGS r = call21(0x2F, s);
    uint8_t* dta = s.es + r.x.bx;
    ASSERT_NE(dta, nullptr);
    r = call21(0x4E, s, 0, 0x27);
    EXPECT_EQ(r.x.cflag, 0);
    EXPECT_STREQ(reinterpret_cast<char*>(dta + 0x1E), "NOTE.TXT");
    EXPECT_EQ(dta[0x1A], 5);
    r = call21(0x4F, s);
    EXPECT_TRUE(r.x.cflag);
    EXPECT_EQ(r.x.ax, 0x12);  // no more files

    // A DTA of the caller's own.
    uint8_t mine[64] = {};
    s.ds = mine;
    call21(0x1A, s);
    s.ds = reinterpret_cast<uint8_t*>(path);
    call21(0x4E, s, 0, 0);
    EXPECT_STREQ(reinterpret_cast<char*>(mine + 0x1E), "NOTE.TXT");

    // Open, read, seek (DX:AX), close.
    r = call21(0x3D, s, 0, 0, 0);
    ASSERT_EQ(r.x.cflag, 0);
    uint16_t h = r.x.ax;
    char buf[8] = {};
    pc::SREGS b{};
    b.ds = reinterpret_cast<uint8_t*>(buf);
    r = call21(0x3F, b, 0, 8, 0, h);
    EXPECT_EQ(r.x.ax, 5);
    EXPECT_STREQ(buf, "hello");
    r = call21(0x42, b, 2, 0, 0, h);  // to offset 2 from the start
    EXPECT_EQ(r.x.ax | r.x.dx << 16, 2);
    EXPECT_EQ(call21(0x3E, b, 0, 0, 0, h).x.cflag, 0);
    r = call21(0x3E, b, 0, 0, 0, h);
    EXPECT_TRUE(r.x.cflag);
    EXPECT_EQ(r.x.ax, 6);  // invalid handle

    // Drives: select and get current (0 = A), current directory without "X:\".
    call21(0x0E, s, 3);  // DL = 3: D:
    EXPECT_EQ(call21(0x19, s).h.al, 3);
    call21(0x0E, s, 0);  // A: is not mapped: D: stays
    EXPECT_EQ(call21(0x19, s).h.al, 3);
    call21(0x0E, s, 2);
    char work[] = "C:\\WORK";
    s.ds = reinterpret_cast<uint8_t*>(work);
    EXPECT_EQ(call21(0x3B, s).x.cflag, 0);
    char cur[64];
    pc::SREGS c{};
    c.ds = reinterpret_cast<uint8_t*>(cur);
    pc::REGS in{}, out{};
    in.h.ah = 0x47;
    in.h.dl = 0;
    pc::int86x(0x21, &in, &out, &c);
    EXPECT_STREQ(cur, "WORK");

    // Free space: AX sectors per cluster, BX free, CX bytes per sector, DX total;
    // AX = FFFFh for a drive that is not there.
    in = {};
    in.h.ah = 0x36;
    in.h.dl = 3;
    pc::int86x(0x21, &in, &out, &c);
    EXPECT_NE(out.x.ax, 0xFFFF);
    EXPECT_GT(out.x.cx, 0);
    in.h.dl = 1;
    pc::int86x(0x21, &in, &out, &c);
    EXPECT_EQ(out.x.ax, 0xFFFF);

    EXPECT_TRUE(call21(0x99, s).x.cflag);  // not a service
}

TEST_F(Rt, DiskProbe) {
    struct { uint8_t dl; uint8_t ah; bool ready; } cases[] = {
        {0x02, 0x04, true},   // C: as unit "drive number - 1"
        {0x03, 0x00, true},   // D:
        {0x80, 0x04, true},   // C: as the first hard disk
        {0x81, 0x00, true},   // D:
        {0x00, 0x04, false},  // A: unmapped
        {0x04, 0x04, false},  // E:
        {0x82, 0x04, false},  // E:
        {0x1A, 0x04, false},  // no drive
    };
    for (auto& k : cases) {
        pc::REGS in{}, out{};
        in.h.ah = k.ah;
        in.h.dl = k.dl;
        in.h.al = 1;
        pc::int86(0x13, &in, &out);
        EXPECT_EQ(out.h.ah, k.ready ? 0x00 : 0x80) << int(k.dl);
        EXPECT_EQ(out.x.cflag != 0, !k.ready) << int(k.dl);
    }
    EXPECT_TRUE(pc::hooks::drive_ready(3));
    EXPECT_FALSE(pc::hooks::drive_ready(1));
}

TEST_F(Rt, DirectoriesAndTheErrorReport) {
    char buf[64];
    EXPECT_EQ(pc::_getdrive(), 3);
    EXPECT_EQ(pc::_chdrive(1), -1);  // A: is not there
    EXPECT_EQ(pc::_getdrive(), 3);
    EXPECT_EQ(pc::chdir("c:\\work"), 0);
    ASSERT_NE(pc::_getdcwd(3, buf, 8), nullptr);  // "C:\WORK" and its terminator: 8 bytes
    EXPECT_STREQ(buf, "C:\\WORK");
    std::strcpy(buf, "untouched");
    EXPECT_EQ(pc::_getdcwd(3, buf, 7), nullptr);  // refused, not cut
    EXPECT_EQ(pc::c_errno, pc::EC_RANGE);
    EXPECT_STREQ(buf, "untouched");
    ASSERT_NE(pc::_getdcwd(4, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "D:\\");

    struct { const char* what; int rc; } cases[] = {
        {"rmdir not empty", pc::rmdir("C:\\FULL")},
        {"rmdir missing", pc::rmdir("C:\\NOPE")},
        {"mkdir existing", pc::mkdir("C:\\FULL")},
        {"rename across drives", pc::rename("C:\\FULL\\IN.TXT", "D:\\IN.TXT")},
        {"chdir missing", pc::chdir("\\NOPE")},
    };
    for (auto& k : cases) EXPECT_EQ(k.rc, -1) << k.what;
    // Each report uses the error of its own call.
    pc::rmdir("C:\\FULL");
    EXPECT_EQ(stderr_of([] { pc::perror("Error - "); }), "Error - : Permission denied\n");
    pc::rmdir("C:\\NOPE");
    EXPECT_EQ(stderr_of([] { pc::perror("can't get drive info"); }),
              "can't get drive info: No such file or directory\n");
    pc::rename("C:\\FULL\\IN.TXT", "D:\\IN.TXT");
    EXPECT_EQ(stderr_of([] { pc::perror(""); }), "Cross-device link\n");
    EXPECT_EQ(pc::mkdir("C:\\NEWDIR"), 0);
    EXPECT_TRUE(t.is_dir("c/NEWDIR"));
    EXPECT_EQ(pc::rmdir("C:\\NEWDIR"), 0);
    EXPECT_FALSE(t.exists("c/NEWDIR"));
}

TEST_F(Rt, FilesLengthsAndTheHandleLimit) {
    int h = pc::open("C:\\WORK\\SIZE.DAT", pc::OF_RDWR | pc::OF_CREAT, pc::PM_IREAD | pc::PM_IWRITE);
    ASSERT_GE(h, 5);
    EXPECT_TRUE(t.exists("c/WORK/SIZE.DAT"));
    EXPECT_EQ(pc::filelength(h), 0);
    EXPECT_EQ(pc::chsize(h, 100000), 0);  // longer: zero bytes appended
    EXPECT_EQ(pc::filelength(h), 100000);
    EXPECT_EQ(t.read("c/WORK/SIZE.DAT"), std::string(100000, '\0'));
    EXPECT_EQ(pc::write(h, "abc", 3), 3);
    EXPECT_EQ(pc::chsize(h, 2), 0);       // shorter: cut
    EXPECT_EQ(t.read("c/WORK/SIZE.DAT"), "ab");
    EXPECT_EQ(pc::close(h), 0);
    EXPECT_EQ(pc::close(h), -1);
    EXPECT_EQ(pc::c_errno, pc::EC_BADF);

    int fh = -1;
    EXPECT_EQ(pc::_dos_creatnew("C:\\WORK\\NOTE.TXT", 0, &fh), 0x50u);
    EXPECT_EQ(t.read("c/WORK/NOTE.TXT"), "hello");
    EXPECT_EQ(pc::_dos_creat("C:\\WORK\\NOTE.TXT", 0, &fh), 0u);
    pc::close(fh);
    EXPECT_EQ(t.size("c/WORK/NOTE.TXT"), 0);

    // A leak shows as "too many open files".
    std::vector<int> leak;
    for (int i = 0; i < 15; ++i) leak.push_back(pc::open("C:\\WORK\\NOTE.TXT", pc::OF_RDONLY));
    EXPECT_EQ(pc::open("C:\\WORK\\NOTE.TXT", pc::OF_RDONLY), -1);
    EXPECT_EQ(stderr_of([] { pc::perror("x"); }), "x: Too many open files\n");
    for (int l : leak) EXPECT_EQ(pc::close(l), 0);
    EXPECT_EQ(pc::unlink("C:\\WORK\\NOTE.TXT"), 0);
    EXPECT_FALSE(t.exists("c/WORK/NOTE.TXT"));
}

TEST_F(Rt, FindStatusAndTime) {
    struct tm tm{};
    tm.tm_year = 1994 - 1900; tm.tm_mon = 2; tm.tm_mday = 7;
    tm.tm_hour = 9; tm.tm_min = 5; tm.tm_sec = 42; tm.tm_isdst = -1;
    std::time_t when = std::mktime(&tm);
    struct timeval tv[2] = {{when, 0}, {when, 0}};
    ::utimes(t.path("c/WORK/NOTE.TXT").c_str(), tv);

    pc::find_t f;
    ASSERT_EQ(pc::_dos_findfirst("C:\\WORK\\*.*", pc::ATTR_SUBDIR, &f), 0u);
    std::set<std::string> names{f.name};
    while (pc::_dos_findnext(&f) == 0) names.insert(f.name);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "NOTE.TXT"}));
    ASSERT_EQ(pc::_dos_findfirst("C:\\WORK\\NOTE.TXT", 0, &f), 0u);
    EXPECT_EQ(unsigned{f.attrib}, pc::ATTR_ARCH);
    EXPECT_EQ(uint32_t{f.size}, 5u);  // a copy: the record is packed
    EXPECT_EQ(int{f.wr_date}, (14 << 9) | (3 << 5) | 7);
    EXPECT_NE(pc::_dos_findfirst("C:\\WORK\\*.BAK", 0, &f), 0u);
    unsigned attr = 0;
    EXPECT_EQ(pc::_dos_getfileattr("C:\\WORK", &attr), 0u);
    EXPECT_EQ(attr, pc::ATTR_SUBDIR);

    struct pc::stat st;
    ASSERT_EQ(pc::stat("C:\\WORK\\NOTE.TXT", &st), 0);
    EXPECT_EQ(st.st_size, 5u);
    EXPECT_TRUE(st.st_mode & pc::ST_IFREG);
    EXPECT_EQ(st.st_mtime, when);  // even seconds survive the DOS time stamp
    pc::ctime_text text = pc::ctime(&st.st_mtime);
    EXPECT_STREQ(text.c_str(), "Mon Mar  7 09:05:42 1994\n");
    EXPECT_EQ(std::strlen(text.c_str()), 25u);
    EXPECT_EQ(pc::stat("C:\\WORK\\NOPE.TXT", &st), -1);
    EXPECT_EQ(pc::c_errno, pc::EC_NOENT);
    EXPECT_EQ(pc::stat("C:\\", &st), 0);
    EXPECT_TRUE(st.st_mode & pc::ST_IFDIR);

    pc::diskfree_t df;
    ASSERT_EQ(pc::_dos_getdiskfree(3, &df), 0u);
    EXPECT_GT(df.sectors_per_cluster * df.bytes_per_sector, 0);
    EXPECT_NE(pc::_dos_getdiskfree(1, &df), 0u);
}

TEST_F(Rt, EnvironmentAndInterpreter) {
    const char* old = std::getenv("COMSPEC");
    std::string saved = old ? old : "";
    ::unsetenv("COMSPEC");
    EXPECT_STREQ(pc::getenv("COMSPEC"), "C:\\COMMAND.COM");
    ::setenv("COMSPEC", "D:\\DOS\\COMMAND.COM", 1);
    EXPECT_STREQ(pc::getenv("COMSPEC"), "D:\\DOS\\COMMAND.COM");
    if (old) ::setenv("COMSPEC", saved.c_str(), 1); else ::unsetenv("COMSPEC");

    EXPECT_EQ(pc::system("CLS"), 0);
    EXPECT_EQ(pc::system("cls"), 0);
    EXPECT_EQ(pc::system("DEL *.*"), -1);  // nothing runs on the host
    EXPECT_TRUE(t.exists("c/WORK/NOTE.TXT"));
    EXPECT_NE(pc::system(nullptr), 0);
    EXPECT_EQ(stderr_of([] { pc::fprintf(pc::std_err, "%s %d\n", "n", 42); }), "n 42\n");
}
