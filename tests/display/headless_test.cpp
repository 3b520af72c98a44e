// SPDX-License-Identifier: MIT
// Scripted runs: the headless display feeding a program, in-process and
// through the program (DIRASSIST_BINARY) with its exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/headless.h"
#include "display/script.h"
#include "hooks.h"
#include "input/input.h"
#include "pc/conio.h"
#include "pc/regs.h"
#include "support/capture.h"
#include "support/run.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace pc;

display::Headless headless(const std::string& script) {
    auto p = display::parse_script(script, "/");
    EXPECT_FALSE(p.error);
    return display::Headless(std::move(p.lines));
}

class InProcess : public ::testing::Test {
protected:
    void SetUp() override { input::reset(); }
    void TearDown() override { display::set_active(nullptr); }
};

TEST_F(InProcess, TypeLongerThanTheBufferLosesNoKey) {
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
    auto d = headless("type " + text + "\nkey ENTER 20\n");
    display::set_active(&d);
    std::string got;
    for (std::size_t i = 0; i < text.size(); ++i) got += static_cast<char>(getch());
    EXPECT_EQ(got, text);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(getch(), 13) << i;
}

TEST_F(InProcess, HeldPressLetsTheScriptGoOn) {
    auto d = headless("press 10 20 1\nrelease\nclick 3 5 RIGHT\ntype x\n");
    display::set_active(&d);
    std::vector<int> buttons;
    auto reading = [&] {
        REGS r{};
        r.x.ax = 3;
        int86(0x33, &r, &r);
        buttons.push_back(r.x.bx);
        return r;
    };
    while (reading().x.bx == 0) {}  // wait for a button
    while (reading().x.bx != 0) {}  // wait until it is let go: needs the release
    REGS r;
    while ((r = reading()).x.bx == 0) {}
    EXPECT_EQ(r.x.cx, 36);
    EXPECT_EQ(r.x.dx, 40);
    EXPECT_EQ(buttons, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(getch(), 'x');
}

TEST_F(InProcess, MouseOnlyPollingWithAFullBufferMovesOnAsAKeyboardWould) {
    // The program waits for a button and takes no keys meanwhile: the first
    // 15 keys stay in the buffer, the rest are lost as typed into a full
    // buffer, and the click after them is reached.
    auto d = headless("type abcdefghijklmnopqrst\nclick 3 5\n");
    display::set_active(&d);
    support::capture_stderr();
    REGS r{};
    for (int polls = 0; polls < 100; ++polls) {
        r.x.ax = 3;
        int86(0x33, &r, &r);
        if (r.x.bx != 0) break;
    }
    support::captured_stderr();
    EXPECT_EQ(r.x.bx, 1);
    EXPECT_EQ(r.x.cx, 36);
    std::string got;
    for (int i = 0; i < 15; ++i) got += static_cast<char>(getch());
    EXPECT_EQ(got, "abcdefghijklmno");
    EXPECT_EQ(input::key_room(), input::KeyBuffer::capacity);
}

// ---- Through the program -------------------------------------------------

using Outcome = support::Result;

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.made()); }

    // The program in the run's directory (C:), reading the script from there.
    Outcome run(const std::string& script) {
        std::ofstream(dir + "/run.script") << script;
        return support::run({DIRASSIST_BINARY}, {{"DIRASSIST_SCRIPT", "run.script"}}, dir);
    }
    static std::string read(const std::string& path) { return support::slurp(path); }

    const support::TempDir tmp{"dirassist-script"};
    const std::string dir = tmp.path();
};

TEST_F(ProgramRun, KeysAndClicksReachTheProgramAndTheScreenReadsBack) {
    const Outcome r = run(
        "expect 3 29 DOS Directory Assistance\n"
        "click 4 61 RIGHT\n"  // "0=Make Directory"
        "expect 3 77 0\n"
        "expect 12 23 Enter Drive, Such As C:, PGDN or ESC\n"
        "key ESC\n"
        "screen screen.txt\n"
        "expect 12 21 Enter Function Code or ESC To Terminate\n"
        "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream screen(read(dir + "/screen.txt"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(screen, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_NE(rows[2].find("DOS Directory Assistance"), std::string::npos);
    EXPECT_NE(rows[11].find("Enter Function Code or ESC To Terminate"), std::string::npos);
}

TEST_F(ProgramRun, ScriptEndingWhileTheProgramWaitsStopsIt) {
    const Outcome r = run("type abc\nscreen s.txt\n");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(fs::exists(dir + "/s.txt")) << "output lines before the end still run";
}

TEST_F(ProgramRun, FailedExpectStopsWithWhatWasRead) {
    const Outcome r = run("type a\nexpect 6 4 Directory Names\nkey ESC\n");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"Directory Name:\""), std::string::npos) << r.err;
}

TEST_F(ProgramRun, MalformedLineStopsBeforeTheProgramStarts) {
    const Outcome r = run("screen early.txt\n# fine\nkey ENTR\nkey ESC\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/early.txt"));
}

// A script that cannot be read (missing, or a directory, which opens but
// cannot be read) stops the run with the reason before the program starts.
TEST_F(ProgramRun, UnreadableScriptStopsBeforeTheProgramStarts) {
    fs::create_directory(dir + "/scripts");
    for (const auto& [script, reason] : {std::pair{"missing.script", "No such file or directory"},
                                         std::pair{"scripts", "Is a directory"}}) {
        SCOPED_TRACE(script);
        const Outcome r = support::run({DIRASSIST_BINARY}, {{"DIRASSIST_SCRIPT", script}}, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("dirassist: cannot read the script ") + script + ": " + reason + "\n");
    }
}

TEST_F(ProgramRun, DumpsAreWrittenWithoutPointerOrCursor) {
    const Outcome r = run("pixels p.raw\nshot s.png\nkey ESC\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string raw = read(dir + "/p.raw");
    ASSERT_EQ(raw.size(), 640u * 480u);
    // The pointer is shown on the function-code field (612, 40) but never in
    // the dump.
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 12; ++dx) ASSERT_EQ(raw[(40 + dy) * 640 + 612 + dx], 0) << dx << "," << dy;
    EXPECT_GT(fs::file_size(dir + "/s.png"), 0u);
}

}  // namespace
