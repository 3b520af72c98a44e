// SPDX-License-Identifier: MIT
// The command line: what each option prints and the status it ends with,
// before any display is needed, and DIRECTORY as the place the run starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "install/command.h"

namespace {

using installtest::run;

const char kHint[] = "Try 'dirassist --help' for more information.\n";

// No display server and no script: what the options print must not depend
// on one (without this the program would say that no display is reachable).
const std::map<std::string, std::optional<std::string>> kNoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};

TEST(Options, HelpAndVersionPrintAndEndWithStatusZero) {
    for (const char* opt : {"-h", "--help"}) {
        SCOPED_TRACE(opt);
        const auto r = run({DIRASSIST_BINARY, opt}, kNoDisplay);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Usage: dirassist [OPTIONS] [DIRECTORY]\n", 0), 0u) << r.out;
        for (const char* setting : {"--script FILE", "--display", "DIRASSIST_DRIVE_<L>", "DIRASSIST_ADAPTER",
                                    "DIRASSIST_MOUSE", "DIRASSIST_TRASH", "DIRASSIST_SCRIPT",
                                    "DIRASSIST_DISPLAY", "DIRASSIST_SCALE", "DIRASSIST_EXIT_REPORT", "COMSPEC",
                                    "XDG_CONFIG_HOME/dirassist/qvcfig.cfg"})
            EXPECT_NE(r.out.find(setting), std::string::npos) << setting;
    }
    for (const char* opt : {"-V", "--version"}) {
        SCOPED_TRACE(opt);
        const auto r = run({DIRASSIST_BINARY, opt}, kNoDisplay);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, installtest::version_text());
        EXPECT_EQ(r.err, "");
    }
    // The first of them wins, whatever comes after it.
    EXPECT_EQ(run({DIRASSIST_BINARY, "--version", "--help", "/nonexistent"}, kNoDisplay).status, 0);
}

TEST(Options, VersionNamesTheCopyrightAndTheLicenceOfTheLicenseFile) {
    const std::string licence = installtest::slurp(DIRASSIST_SOURCE_DIR "/LICENSE");
    const auto r = run({DIRASSIST_BINARY, "--version"}, kNoDisplay);
    std::istringstream lines(r.out);
    std::string first, copyright, license;
    std::getline(lines, first);
    std::getline(lines, copyright);
    std::getline(lines, license);
    EXPECT_EQ(first, "dirassist " + installtest::project_version());
    EXPECT_NE(licence.find("\n" + copyright + "\n"), std::string::npos) << copyright;
    EXPECT_EQ(licence.rfind("MIT License\n", 0), 0u);
    EXPECT_EQ(license.rfind("License: MIT ", 0), 0u) << license;
}

// Output that cannot be written (a full device) is an error, as in GNU
// tools: one line on standard error and status 1, never a silent success.
TEST(Options, HelpAndVersionToAFullDeviceSayTheWriteFailedAndEndWithStatusOne) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
    for (const char* opt : {"-h", "--help", "-V", "--version"}) {
        SCOPED_TRACE(opt);
        const auto r = run({"sh", "-c", "exec \"$0\" \"$1\" >/dev/full", DIRASSIST_BINARY, opt}, kNoDisplay);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "dirassist: write error: No space left on device\n");
    }
}

// --display KIND takes what DIRASSIST_DISPLAY=KIND takes, in any case: with
// no display server and no terminal both end alike.
TEST(Options, DisplayTakesTheSameKindsInTheSameCasesAsTheSetting) {
    for (const char* kind : {"window", "terminal", "Terminal", "WINDOW", "tErMiNaL"}) {
        SCOPED_TRACE(kind);
        const auto by_option = run({DIRASSIST_BINARY, "--display", kind}, kNoDisplay);
        auto env = kNoDisplay;
        env["DIRASSIST_DISPLAY"] = kind;
        const auto by_setting = run({DIRASSIST_BINARY}, env);
        EXPECT_EQ(by_option.status, by_setting.status);
        EXPECT_EQ(by_option.err, by_setting.err);
        EXPECT_EQ(by_option.err.find("--display takes"), std::string::npos) << by_option.err;
    }
}

TEST(Options, WrongCommandLinesSayWhatIsWrongInOneLineAndEndWithStatusTwo) {
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--bogus"}, "dirassist: unknown option '--bogus'\n"},
        {{"-x"}, "dirassist: unknown option '-x'\n"},
        {{"--bogus=1"}, "dirassist: unknown option '--bogus'\n"},
        {{"--help=1"}, "dirassist: option '--help' takes no argument\n"},
        {{"--script"}, "dirassist: option '--script' needs an argument\n"},
        {{"-s"}, "dirassist: option '-s' needs an argument\n"},
        {{"--script", ""}, "dirassist: --script needs a file name\n"},
        {{"--display", "tv"}, "dirassist: --display takes window or terminal, not 'tv'\n"},
        {{"/tmp", "/var"}, "dirassist: one DIRECTORY only, not also '/var'\n"},
        {{"/nonexistent/dir"}, "dirassist: cannot start in /nonexistent/dir: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> argv{DIRASSIST_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = run(argv, kNoDisplay);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.line + kHint);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Options, DirectoryIsWhereTheRunStartsAndARelativeScriptIsTakenFromWhereTheCommandWasGiven) {
    dostest::Tree tree;
    tree.dir("drive/A/B");
    tree.dir("here");
    // Started in drive/A/B with C: mapped to drive: the start directory is
    // C:\A\B, as it is for a program started there.
    std::ofstream(tree.path("here/script")) << "expect 15 22 C:\\A\\B \nkey ESC\n";
    for (const char* opt : {"--script", "-s"}) {
        SCOPED_TRACE(opt);
        const auto r = run({DIRASSIST_BINARY, opt, "script", tree.path("drive/A/B")},
                           {{"DIRASSIST_DRIVE_C", tree.path("drive")},
                            {"DIRASSIST_EXIT_REPORT", tree.path("here/report")},
                            {"DIRASSIST_TRASH", "off"},
                            {"HOME", tree.path("here")}},
                           tree.path("here"));
        EXPECT_EQ(r.status, 0) << r.err;
        // The way out goes back to the start drive and directory.
        EXPECT_NE(installtest::slurp(tree.path("here/report")).find("directory C:\\A\\B\n"), std::string::npos);
    }
    // Without DIRASSIST_DRIVE_C, C: is DIRECTORY itself: what is made there
    // lands in it.
    std::ofstream(tree.path("here/make")) << "type 0\nkey ENTER\ntype NEWDIR\nkey ENTER\ntype y\n"
                                             "expect 12 21 Enter Function Code or ESC To Terminate\n"
                                             "key ESC\n";
    const auto r = run({DIRASSIST_BINARY, "--script=make", tree.path("drive/A")},
                       {{"DIRASSIST_TRASH", "off"}, {"HOME", tree.path("here")}}, tree.path("here"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(tree.is_dir("drive/A/NEWDIR"));
}

}  // namespace
