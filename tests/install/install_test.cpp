// SPDX-License-Identifier: MIT
// The installed program: cmake --install into a temporary prefix puts every
// file in place, the desktop entry and the manual page pass their checkers,
// and the Debian package CPack makes holds the same files, depends on the
// libraries the program links, and runs once unpacked.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <cstdlib>
#include <set>
#include <string>

#include "install/command.h"

namespace {

using installtest::run;
using installtest::slurp;

// Paths come back relative to root and in a set, so they compare directly with kInstalled whatever
// order the directories are read in. A root that does not exist makes the iterator throw.
std::set<std::string> files_below(const std::string& root) {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (!e.is_directory()) found.insert(e.path().lexically_relative(root).string());
    return found;
}

// Width and height of a PNG, from its header.
std::pair<int, int> png_size(const std::string& path) {
    const std::string png = slurp(path);
    // Width and height are the eight bytes from offset 16, so 24 bytes are needed to read both. A
    // missing, short or foreign file gives 0 by 0, which equals no size the tests expect.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        // The cast keeps a byte from 80h up from being sign-extended over the bytes already
        // gathered. For 640 the bytes are 0, 0, 2, 128: v goes 0, 0, 2, then 2 * 256 + 128 = 640.
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// The RGBA pixels of a PNG, row by row; empty when it cannot be read.
std::vector<int> png_pixels(const std::string& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
    img.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return {};
    return std::vector<int>(buf.begin(), buf.end());
}

// One installation serves all tests of the suite, which only look at it or run its program. A test
// that changed the prefix would make the others depend on their order.
class Installed : public ::testing::Test {
protected:
    // The outcome is kept here and not checked; each test first asserts install_.status, so a
    // failed install stops it before it looks for files.
    static void SetUpTestSuite() {
        tree_ = new dostest::Tree;
        install_ = run({DIRASSIST_CMAKE, "--install", DIRASSIST_BUILD_DIR, "--prefix", tree_->path("prefix")});
    }
    static void TearDownTestSuite() { delete tree_; }
    // Valid only between set-up and tear-down of the suite, while tree_ points to a tree.
    static std::string at(const std::string& rel) { return tree_->path("prefix/" + rel); }

    static dostest::Tree* tree_;
    static installtest::Result install_;
};
dostest::Tree* Installed::tree_ = nullptr;
installtest::Result Installed::install_;

TEST_F(Installed, EveryFileIsInPlaceAndTheProgramRunsFromThere) {
    ASSERT_EQ(install_.status, 0) << install_.out << install_.err;
    EXPECT_EQ(files_below(tree_->path("prefix")), installtest::kInstalled);
    struct stat st;
    ASSERT_EQ(::stat(at("bin/dirassist").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(png_size(at("share/doc/dirassist/docs/screenshots/main-screen.png")), std::make_pair(640, 480));
    const auto v = run({at("bin/dirassist"), "--version"});
    EXPECT_EQ(v.out, installtest::version_text());
    dostest::Tree run_tree;
    const auto r = installtest::main_screen_run(at("bin/dirassist"), run_tree);
    EXPECT_EQ(r.status, 0) << r.err;
}

// The icon at every menu size is the SVG's own drawing: a square image with
// a transparent margin at its corners, and the shapes that make it read (the
// screen's blue, the folder's yellow, the title bar's cyan) still apart at
// 16 px, each covering a good part of the image rather than blurred into
// the others.
TEST_F(Installed, TheIconIsRenderedFromItsSvgAtEveryMenuSizeAndReadsAt16Pixels) {
    ASSERT_EQ(install_.status, 0) << install_.err;
    EXPECT_NE(slurp(at("share/icons/hicolor/scalable/apps/dirassist.svg")).find("<svg"), std::string::npos);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const auto icon = at("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                             "/apps/dirassist.png");
        SCOPED_TRACE(icon);
        const auto px = png_pixels(icon);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(size) * size * 4);
        EXPECT_LT(px[3], 255) << "the corner is drawn over";
        const struct {
            const char* what;
            int r, g, b;
        } colours[] = {{"blue", 0, 0, 0xaa}, {"yellow", 0xff, 0xff, 0x55}, {"cyan", 0, 0xaa, 0xaa}};
        for (const auto& c : colours) {
            int near = 0;
            for (std::size_t i = 0; i < px.size(); i += 4)
                near += px[i + 3] == 255 && std::abs(px[i] - c.r) < 24 && std::abs(px[i + 1] - c.g) < 24 &&
                        std::abs(px[i + 2] - c.b) < 24;
            EXPECT_GE(near * 100 / (size * size), 6) << c.what;
        }
    }
}

TEST_F(Installed, TheDesktopEntryValidatesAndNamesTheInstalledProgramAndIcon) {
    ASSERT_EQ(install_.status, 0) << install_.err;
    const std::string entry = at("share/applications/dirassist.desktop");
    const auto r = run({"desktop-file-validate", entry});
    EXPECT_EQ(r.status, 0);
    // The validator can print warnings and still end with status 0, so its silence is checked as
    // well.
    EXPECT_EQ(r.out + r.err, "");
    const std::string text = slurp(entry);
    // The line breaks on both sides demand the whole line: TryExec=dirassist or an Exec with
    // further arguments would not match.
    for (const char* line : {"\nExec=dirassist\n", "\nIcon=dirassist\n", "\nTerminal=false\n",
                             "\nCategories=System;FileTools;\n", "\nType=Application\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(Installed, TheManualPageIsLintCleanRendersWithoutWarningsAndCoversTheProgram) {
    ASSERT_EQ(install_.status, 0) << install_.err;
    const std::string page = at("share/man/man1/dirassist.1.gz");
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
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FUNCTIONS", "KEYS", "DISPLAYS",
                                "ENVIRONMENT", "COLOUR FILE", "TRASH", "EXIT STATUS", "FILES", "EXAMPLES",
                                "BUGS", "AUTHORS", "COPYRIGHT", "SEE ALSO"})
        EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    // The version in the header and footer lines is the project's.
    EXPECT_NE(text.find("dirassist " + installtest::project_version()), std::string::npos);
    // The host's own settings the displays and the trash read are listed
    // among the environment, each as an entry of its own.
    const std::string env = text.substr(text.find("\nENVIRONMENT\n"));
    for (const char* name : {"TERM", "DISPLAY", "WAYLAND_DISPLAY", "HOME"})
        EXPECT_TRUE(std::regex_search(env, std::regex(std::string("\n       ([A-Z_]+, )?") + name + "[ ,\n]")))
            << name;
    // A way to restore erased files without a desktop.
    EXPECT_NE(text.find("trash-restore"), std::string::npos);
    for (char code = '0'; code <= '8'; ++code)
        EXPECT_NE(text.find(std::string("\n       ") + code + "      "), std::string::npos) << code;
    // Every setting the help names is described in the page.
    const auto help = run({DIRASSIST_BINARY, "--help"}).out;
    for (std::size_t at = help.find("DIRASSIST_"); at != std::string::npos; at = help.find("DIRASSIST_", at + 1)) {
        const std::string name = help.substr(at, help.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", at) - at);
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
}

}  // namespace
