// SPDX-License-Identifier: MIT
// Whatever the path, nothing outside the drive's directory is read, written,
// made, renamed or removed: `..`, absolute host paths, symlinks leading out,
// and a directory swapped for such a symlink while the machine runs. Run
// with the kernel's confined lookup and with the O_NOFOLLOW walk.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <functional>

#include "support/tree.h"

using namespace pc::dos;
using dostest::Tree;
using dostest::machine_for;

namespace {

class Escape : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        host::force_walk(GetParam());
        t.file("outside/SECRET.TXT", "secret");
        t.dir("outside/ODIR");
        dostest::make_links_out(t);
        m = machine_for(t);
    }
    void TearDown() override { host::force_walk(false); }

    // The outside tree exactly as it was made.
    bool outside_untouched() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::recursive_directory_iterator(t.path("outside")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return t.read("outside/SECRET.TXT") == "secret" &&
               names == std::vector<std::string>{"ODIR", "SECRET.TXT"};
    }

    Tree t;
    std::unique_ptr<Machine> m;
};

Err handle_err(Machine& m, Result<uint16_t> r) {
    if (r.ok()) m.close(r.value);
    return r.err;
}

}  // namespace

TEST_P(Escape, AttemptsStayInsideTheDrive) {
    std::string host_abs = t.path("outside/SECRET.TXT");  // a host path typed as a DOS path
    struct Attempt { const char* what; std::function<Err(Machine&)> call; } attempts[] = {
        {"chdir link out", [](Machine& m) { return m.chdir("OUT"); }},
        {"chdir absolute link", [](Machine& m) { return m.chdir("ABS"); }},
        {"chdir link to parent", [](Machine& m) { return m.chdir("UP"); }},
        {"open link out", [](Machine& m) { return handle_err(m, m.open("OUTF.TXT", 0)); }},
        {"open through link", [](Machine& m) { return handle_err(m, m.open("OUT\\SECRET.TXT", 2)); }},
        {"open dot-dot", [](Machine& m) { return handle_err(m, m.open("..\\..\\outside\\SECRET.TXT", 0)); }},
        {"open host path", [&](Machine& m) { return handle_err(m, m.open(host_abs, 0)); }},
        {"create over link out", [](Machine& m) { return handle_err(m, m.create("OUTF.TXT", 0)); }},
        {"create new over link out", [](Machine& m) { return handle_err(m, m.create_new("OUTF.TXT", 0)); }},
        {"create through dangling link", [](Machine& m) { return handle_err(m, m.create("DANG.TXT", 0)); }},
        {"create through link", [](Machine& m) { return handle_err(m, m.create("ABS\\NEW.TXT", 0)); }},
        {"mkdir through link", [](Machine& m) { return m.mkdir("OUT\\NEW"); }},
        {"rmdir through link", [](Machine& m) { return m.rmdir("OUT\\ODIR"); }},
        {"rmdir link out", [](Machine& m) { return m.rmdir("OUT"); }},
        {"delete through link", [](Machine& m) { return m.unlink("OUT\\SECRET.TXT"); }},
        {"delete link out", [](Machine& m) { return m.unlink("OUTF.TXT"); }},
        {"rename out", [](Machine& m) { return m.rename("SUB\\REAL.TXT", "OUT\\REAL.TXT"); }},
        {"rename in", [](Machine& m) { return m.rename("OUT\\SECRET.TXT", "GOT.TXT"); }},
        {"find through link", [](Machine& m) { uint8_t d[64]; return m.find_first("ABS\\*.*", 0x37, d); }},
        {"attributes through link", [](Machine& m) { return m.get_attr("UP\\outside\\SECRET.TXT").err; }},
    };
    for (const auto& a : attempts) {
        EXPECT_NE(a.call(*m), Err::None) << a.what;
        EXPECT_TRUE(outside_untouched()) << a.what;
    }
    EXPECT_EQ(m->chdir("..\\..\\.."), Err::None);  // dot-dot stops at the root
    EXPECT_EQ(m->current_dir(2).value, "");
    EXPECT_TRUE(t.exists("c/OUTF.TXT") && t.exists("c/DANG.TXT"));  // links left alone

    // Links out of the drive, absolute or dangling are not listed at all.
    uint8_t dta[64];
    std::set<std::string> names;
    for (Err e = m->find_first("*.*", 0x37, dta); e == Err::None; e = m->find_next(dta))
        names.insert(reinterpret_cast<char*>(dta + kDtaName));
    std::set<std::string> inside = {"SUB"};
    if (!GetParam()) inside = {"SUB", "IN", "INF.TXT"};  // links within the drive count as their target
    EXPECT_EQ(names, inside);
    EXPECT_EQ(m->mkdir("..\\..\\NEWDIR"), Err::None);  // lands in the root of the drive
    EXPECT_TRUE(t.is_dir("c/NEWDIR"));
    EXPECT_TRUE(outside_untouched());
}

TEST_P(Escape, LinksWithinTheDrive) {
    if (GetParam()) {
        // Without openat2 every link is refused.
        EXPECT_EQ(m->open("INF.TXT", 0).err, Err::FileNotFound);
        EXPECT_EQ(m->chdir("IN"), Err::PathNotFound);
        return;
    }
    auto h = m->open("INF.TXT", 0);
    ASSERT_TRUE(h.ok());
    char buf[8] = {};
    EXPECT_EQ(m->read(h.value, buf, 8).value, 4);
    m->close(h.value);
    EXPECT_STREQ(buf, "real");
    EXPECT_EQ(m->chdir("IN\\BACK\\SUB"), Err::None);
    EXPECT_EQ(m->rmdir("\\IN"), Err::AccessDenied);  // not through the link
    EXPECT_TRUE(t.is_dir("c/SUB"));
    EXPECT_EQ(m->unlink("\\INF.TXT"), Err::None);    // the link goes, the file stays
    EXPECT_FALSE(t.exists("c/INF.TXT"));
    EXPECT_EQ(t.read("c/SUB/REAL.TXT"), "real");
    EXPECT_EQ(m->rename("\\IN", "\\INTO"), Err::AccessDenied);  // holds the current directory
    EXPECT_EQ(m->chdir("\\"), Err::None);
    EXPECT_EQ(m->rename("\\IN", "\\INTO"), Err::None);  // renames the link itself
    EXPECT_TRUE(std::filesystem::is_symlink(t.path("c/INTO")));
    EXPECT_TRUE(t.is_dir("c/SUB"));
}

TEST_P(Escape, DirectorySwappedForALinkOut) {
    // The drive's root is old, so its listing is trusted and still shows SUB
    // as the directory it was: only the kernel's lookup can stop this.
    struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimes(t.path("c").c_str(), past);
    ASSERT_EQ(m->chdir("SUB"), Err::None);
    uint8_t dta[64];
    ASSERT_EQ(m->find_first("*.*", 0x27, dta), Err::None);
    auto h = m->open("REAL.TXT", 0);
    ASSERT_TRUE(h.ok());

    std::filesystem::rename(t.path("c/SUB"), t.path("c/MOVED"));
    t.link("../outside", "c/SUB");
    ::utimes(t.path("c").c_str(), past);

    EXPECT_NE(handle_err(*m, m->create("SECRET.TXT", 0)), Err::None);
    EXPECT_NE(handle_err(*m, m->open("SECRET.TXT", 2)), Err::None);
    EXPECT_NE(m->unlink("SECRET.TXT"), Err::None);
    EXPECT_NE(m->rmdir("ODIR"), Err::None);
    EXPECT_NE(m->mkdir("NEW"), Err::None);
    EXPECT_NE(m->rename("SECRET.TXT", "\\STOLEN.TXT"), Err::None);
    EXPECT_EQ(m->find_next(dta), Err::NoMoreFiles);
    EXPECT_NE(m->find_first("*.*", 0x37, dta), Err::None);
    EXPECT_TRUE(outside_untouched());
    EXPECT_FALSE(t.exists("c/STOLEN.TXT"));
    // What was open before stays with the file it opened.
    char buf[8] = {};
    EXPECT_EQ(m->read(h.value, buf, 8).value, 4);
    EXPECT_STREQ(buf, "real");
    m->close(h.value);
}

INSTANTIATE_TEST_SUITE_P(Lookup, Escape, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "walk" : "openat2"; });
