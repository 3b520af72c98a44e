// SPDX-License-Identifier: MIT
// The installed program: cmake --install into a temporary prefix puts every
// file in place, the desktop entry and the manual page pass their checkers,
// and the Debian package CPack makes holds the same files, depends on the
// libraries the program links, and runs once unpacked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>

#include "install/command.h"

namespace {

using installtest::run;
using installtest::slurp;

// Every file an installation holds, below its prefix.
const std::set<std::string> kInstalled = {
    "bin/dirassist",
    "share/man/man1/dirassist.1",
    "share/applications/dirassist.desktop",
    "share/icons/hicolor/48x48/apps/dirassist.png",
    "share/icons/hicolor/128x128/apps/dirassist.png",
    "share/icons/hicolor/256x256/apps/dirassist.png",
    "share/doc/dirassist/README.md",
    "share/doc/dirassist/docs/screenshots/main-screen.png",
    "share/doc/dirassist/docs/screenshots/directory-list.png",
    "share/doc/dirassist/docs/screenshots/file-listing.png",
};

std::set<std::string> files_below(const std::string& root) {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (!e.is_directory()) found.insert(e.path().lexically_relative(root).string());
    return found;
}

// Width and height of a PNG, from its header.
std::pair<int, int> png_size(const std::string& path) {
    const std::string png = slurp(path);
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree_ = new dostest::Tree;
        install_ = run({DIRASSIST_CMAKE, "--install", DIRASSIST_BUILD_DIR, "--prefix", tree_->path("prefix")});
    }
    static void TearDownTestSuite() { delete tree_; }
    static std::string at(const std::string& rel) { return tree_->path("prefix/" + rel); }

    static dostest::Tree* tree_;
    static installtest::Result install_;
};
dostest::Tree* Installed::tree_ = nullptr;
installtest::Result Installed::install_;

TEST_F(Installed, EveryFileIsInPlaceAndTheProgramRunsFromThere) {
    ASSERT_EQ(install_.status, 0) << install_.out << install_.err;
    EXPECT_EQ(files_below(tree_->path("prefix")), kInstalled);
    struct stat st;
    ASSERT_EQ(::stat(at("bin/dirassist").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    for (int size : {48, 128, 256}) {
        const auto icon = at("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                             "/apps/dirassist.png");
        EXPECT_EQ(png_size(icon), std::make_pair(size, size)) << icon;
    }
    EXPECT_EQ(png_size(at("share/doc/dirassist/docs/screenshots/main-screen.png")), std::make_pair(640, 480));
    const auto v = run({at("bin/dirassist"), "--version"});
    EXPECT_EQ(v.out, "dirassist " + installtest::project_version() + "\n");
    dostest::Tree run_tree;
    const auto r = installtest::main_screen_run(at("bin/dirassist"), run_tree);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Installed, TheDesktopEntryValidatesAndNamesTheInstalledProgramAndIcon) {
    ASSERT_EQ(install_.status, 0) << install_.err;
    const std::string entry = at("share/applications/dirassist.desktop");
    const auto r = run({"desktop-file-validate", entry});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    const std::string text = slurp(entry);
    for (const char* line : {"\nExec=dirassist\n", "\nIcon=dirassist\n", "\nTerminal=false\n",
                             "\nCategories=System;FileTools;\n", "\nType=Application\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(Installed, TheManualPageIsLintCleanRendersWithoutWarningsAndCoversTheProgram) {
    ASSERT_EQ(install_.status, 0) << install_.err;
    const std::string page = at("share/man/man1/dirassist.1");
    const auto lint = run({"mandoc", "-T", "lint", "-W", "all", page});
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.out + lint.err, "");
    // The whatis line the manual database takes from the NAME section.
    const auto whatis = run({"lexgrog", page});
    EXPECT_EQ(whatis.status, 0);
    EXPECT_NE(whatis.out.find(": \"dirassist - "), std::string::npos) << whatis.out;
    const auto man = run({"man", "--warnings", "-E", "UTF-8", "-l", page},
                         {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"MAN_KEEP_FORMATTING", std::nullopt}});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    // Rendered text without the overstrikes of bold and underline.
    std::string text;
    for (std::size_t i = 0; i < man.out.size(); ++i) {
        if (i + 1 < man.out.size() && man.out[i + 1] == '\b') { ++i; continue; }
        text += man.out[i];
    }
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FUNCTIONS", "KEYS", "ENVIRONMENT",
                                "COLOUR FILE", "TRASH", "EXIT STATUS", "FILES", "EXAMPLES"})
        EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    for (char code = '0'; code <= '8'; ++code)
        EXPECT_NE(text.find(std::string("\n       ") + code + "      "), std::string::npos) << code;
    // Every setting the help names is described in the page.
    const auto help = run({DIRASSIST_BINARY, "--help"}).out;
    for (std::size_t at = help.find("DIRASSIST_"); at != std::string::npos; at = help.find("DIRASSIST_", at + 1)) {
        const std::string name = help.substr(at, help.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", at) - at);
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
}

TEST(Package, TheDebHoldsTheInstalledFilesDependsOnTheLinkedLibrariesAndRunsUnpacked) {
    dostest::Tree tree;
    const auto made = run({DIRASSIST_CPACK, "-G", "DEB", "--config", DIRASSIST_BUILD_DIR "/CPackConfig.cmake",
                           "-B", tree.path("out")});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    std::string deb;
    for (const auto& e : std::filesystem::directory_iterator(tree.path("out")))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << made.out;
    EXPECT_NE(deb.find("dirassist_" + installtest::project_version() + "_"), std::string::npos) << deb;

    // Its contents: the installed files under /usr.
    const auto listing = run({"dpkg-deb", "-c", deb});
    ASSERT_EQ(listing.status, 0) << listing.err;
    std::set<std::string> files;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);)
        if (line[0] != 'd') files.insert(line.substr(line.find("./usr/") + 6));
    EXPECT_EQ(files, kInstalled) << listing.out;

    // Dependencies as dpkg-shlibdeps found them in the program's links, and
    // the libraries loaded when first needed, named beside them.
    const auto depends = run({"dpkg-deb", "-f", deb, "Depends"});
    for (const char* lib : {"libc6 (>= ", "libsdl2-2.0-0 (>= ", "libncursesw6 (>= ", "libpng16-16 (>= "})
        EXPECT_NE(depends.out.find(lib), std::string::npos) << lib << " in " << depends.out;
    EXPECT_EQ(run({"dpkg-deb", "-f", deb, "Package"}).out, "dirassist\n");

    // Unpacked into an empty root, the program runs from there.
    ASSERT_EQ(run({"dpkg-deb", "-x", deb, tree.path("root")}).status, 0);
    const std::string bin = tree.path("root/usr/bin/dirassist");
    EXPECT_EQ(run({bin, "--version"}).out, "dirassist " + installtest::project_version() + "\n");
    dostest::Tree run_tree;
    const auto r = installtest::main_screen_run(bin, run_tree);
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
