// SPDX-License-Identifier: MIT
// The real program in the terminal display under tmux: what the pane shows
// (text, frames, colours), keys, a lone ESC, the mouse, the size rules and
// the terminal as it is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/run.h"
#include "terminal/pty.h"
#include "terminal/tmux.h"

namespace {

using termtest::cell_at;
using termtest::Pane;
using termtest::Session;
using termtest::text_at;

// Runs of the real program need tmux (./dev installs it); without it they
// are skipped, saying so.
class TerminalDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (termtest::run_output("tmux -V 2>&1").rfind("tmux", 0) != 0) GTEST_SKIP() << "tmux is not installed";
    }
};

std::string dump(const Session& s) { return "pane:\n" + s.plain() + "standard error:\n" + s.read("stderr"); }

bool on_main_screen(const Session& s) { return s.wait_text(12, 21, "Enter Function Code or ESC To Terminate"); }

TEST_F(TerminalDisplay, MainScreenLabelsWindowOutlinesAndFramedPrompt) {
    Session s(80, 30);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    const Pane p = s.pane();
    EXPECT_EQ(text_at(p, 3, 29, 24), "DOS Directory Assistance");
    EXPECT_EQ(text_at(p, 5, 4, 18), "Drive Designation:");
    EXPECT_EQ(text_at(p, 11, 61, 16), "7=File Directory");
    EXPECT_EQ(text_at(p, 15, 3, 18), "Current Directory:");
    EXPECT_EQ(text_at(p, 15, 61, 12), "Files Found:");
    // The two windows' outlines, drawn between the cells, as lines.
    EXPECT_EQ(text_at(p, 1, 2, 4), "┌───");
    EXPECT_EQ(text_at(p, 1, 78, 2), "─┐");
    EXPECT_EQ(text_at(p, 7, 2, 1), "│");
    EXPECT_EQ(text_at(p, 7, 79, 1), "│");
    EXPECT_EQ(text_at(p, 14, 2, 3), "└──");
    EXPECT_EQ(text_at(p, 16, 2, 3), "┌──");
    EXPECT_EQ(text_at(p, 28, 78, 2), "─┘");
    // Colours from the pixels: labels, menu and title differ from each other
    // and from the background.
    const auto label = cell_at(p, 5, 4), menu = cell_at(p, 11, 61), blank = cell_at(p, 20, 40);
    EXPECT_FALSE(label.fg.empty());
    EXPECT_NE(label.fg, menu.fg);
    EXPECT_NE(label.fg, blank.bg);
    EXPECT_EQ(label.bg, blank.bg);
    EXPECT_EQ(label.fg, "5;83");  // 0x55FF55, the nearest of the 256 colours
    // The framed prompt: its sides as lines, its text over the frame's colour.
    EXPECT_EQ(text_at(p, 12, 20, 1), "│");
    EXPECT_EQ(text_at(p, 12, 60, 1), "│");
    const auto frame = cell_at(p, 12, 20);
    for (int col = 21; col < 60; ++col) {
        SCOPED_TRACE("column " + std::to_string(col));
        EXPECT_EQ(cell_at(p, 12, col).bg, frame.fg);
    }
    EXPECT_NE(cell_at(p, 12, 19).bg, frame.fg);
}

TEST_F(TerminalDisplay, DirectColourWhereTheTerminalOffersIt) {
    if (termtest::run_output("infocmp xterm-direct >/dev/null 2>&1 && echo yes") != "yes\n")
        GTEST_SKIP() << "no terminal type xterm-direct (package ncurses-term)";
    Session s(80, 30, "DIRASSIST_DISPLAY=terminal TERM=xterm-direct");
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    const Pane p = s.pane();
    EXPECT_EQ(cell_at(p, 5, 4).fg, "2;85;255;85");
    EXPECT_EQ(cell_at(p, 11, 61).fg, "2;255;255;85");
    EXPECT_EQ(text_at(p, 1, 2, 2), "┌─");
}

TEST_F(TerminalDisplay, ListHighlightMovesWithTheKeysAndEscStepsBackOnePrompt) {
    Session s(80, 30);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.keys("7");
    ASSERT_TRUE(s.wait_text(19, 4, "C:\\SUB2")) << dump(s);
    Pane p = s.pane();
    // The current line's highlight box: the line over the box's colour,
    // the others as plain text.
    const std::string box = cell_at(p, 17, 3).fg;
    EXPECT_EQ(text_at(p, 17, 3, 5), "│C:\\│");
    EXPECT_EQ(cell_at(p, 17, 4).bg, box);
    EXPECT_NE(cell_at(p, 18, 4).bg, box);
    s.keys("Down");
    ASSERT_TRUE(s.wait_for([&](const Pane& q) { return cell_at(q, 18, 4).bg == box; })) << dump(s);
    p = s.pane();
    EXPECT_NE(cell_at(p, 17, 4).bg, box);
    EXPECT_EQ(text_at(p, 18, 4, 7), "C:\\SUB1");
    // A lone ESC: one step back, to the drive prompt, and no further.
    s.keys("Escape");
    ASSERT_TRUE(s.wait_text(12, 23, "Enter Drive, Such As C:, PGDN or ESC")) << dump(s);
    // The drive field waits with the program's mouse pointer and its text
    // cursor on its first cell: the pointer as that cell inverted, the text
    // cursor as the terminal's.
    p = s.pane();
    EXPECT_EQ(text_at(p, 5, 30, 2), "C:");
    EXPECT_EQ(cell_at(p, 5, 30).bg, cell_at(p, 5, 31).fg);
    EXPECT_EQ(cell_at(p, 5, 30).fg, cell_at(p, 5, 31).bg);
    EXPECT_EQ(s.tmux("display -p -t 0 '#{cursor_flag} #{cursor_y} #{cursor_x}'"), "1 4 29\n");
    s.keys("Escape");
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    // Alt+letter and the extended keys reach the program as keys: none of
    // them is a function code, so the prompt stays.
    s.literal("\x1b" "d");
    s.keys("F1 PageDown Home End IC DC");
    s.keys("Escape");
    EXPECT_EQ(s.wait_status(), "status=0\n") << dump(s);
}

TEST_F(TerminalDisplay, ClickOnAMenuLineAndBothButtons) {
    Session s(80, 30);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    // SGR mouse reports, press and release, on "7=File Directory".
    s.mouse(0, 11, 63, true);
    s.mouse(0, 11, 63, false);
    ASSERT_TRUE(s.wait_text(19, 4, "C:\\SUB2")) << dump(s);
    // Both buttons down together at the list act as ESC: the drive prompt.
    // Both buttons: the two presses, then the two releases, each pair
    // reaching the program at once.
    s.literal("\x1b[<0;40;20M\x1b[<2;40;20M");
    s.literal("\x1b[<0;40;20m\x1b[<2;40;20m");
    ASSERT_TRUE(s.wait_text(12, 23, "Enter Drive, Such As C:, PGDN or ESC")) << dump(s);
    // A press and its release in one burst, as reports pile up while the
    // program is busy: still a click, here on the menu line again.
    s.keys("Escape");
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.literal("\x1b[<0;63;11M\x1b[<0;63;11m");
    ASSERT_TRUE(s.wait_text(19, 4, "C:\\SUB2")) << dump(s);
}

// A terminal type whose mouse reports are the older X10 form: "ESC [ M"
// and three bytes, button, column and row, each plus 32 (3 is a release).
TEST_F(TerminalDisplay, ClickInTheX10Form) {
    Session s(80, 30, "DIRASSIST_DISPLAY=terminal TERM=tmux-256color");
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.literal(std::string("\x1b[M") + char(32 + 0) + char(32 + 63) + char(32 + 11));
    s.literal(std::string("\x1b[M") + char(32 + 3) + char(32 + 63) + char(32 + 11));
    ASSERT_TRUE(s.wait_text(19, 4, "C:\\SUB2")) << dump(s);
}

// Directories made and removed on the host while the program waits at the
// function-code prompt are in the very next directory list.
TEST_F(TerminalDisplay, TheNextListIsTheTreeAsTheHostHasItNow) {
    Session s(80, 30);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.touch("c/NEWDIR/.keep");
    std::filesystem::remove_all(s.tree().path("c/SUB2"));
    s.keys("7");
    ASSERT_TRUE(s.wait_text(29, 12, "Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC")) << dump(s);
    const Pane p = s.pane();
    EXPECT_EQ(text_at(p, 18, 4, 10), "C:\\NEWDIR ") << dump(s);
    EXPECT_EQ(text_at(p, 19, 4, 8), "C:\\SUB1 ") << dump(s);
    EXPECT_EQ(text_at(p, 20, 4, 8), "        ") << dump(s);
}

TEST_F(TerminalDisplay, TooSmallTerminalAsksForMoreAndRedrawsWhenResized) {
    Session s(60, 20);
    ASSERT_TRUE(s.wait_for([](const Pane& p) {
        return text_at(p, 1, 1, 40) == "Terminal too small: needs 80 x 24, is 60";
    })) << dump(s);
    EXPECT_EQ(text_at(s.pane(), 2, 1, 20), std::string(20, ' '));
    s.resize(100, 40);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    // A larger terminal: the screen at the top left.
    EXPECT_EQ(text_at(s.pane(), 3, 29, 24), "DOS Directory Assistance");
    s.resize(70, 30);
    ASSERT_TRUE(s.wait_text(1, 1, "Terminal too small: needs 80 x 24, is 70 x 30")) << dump(s);
}

// A terminal of 80 x 24 is asked to grow to the screen's 80 x 30, and once
// it has, it is set back on the way out; not when the user has sized it
// otherwise meanwhile. Bracketed paste is on while the screen is shown.
TEST(TerminalSize, SmallTerminalIsAskedToGrowAndSetBackOnTheWayOut) {
    const struct {
        int cols;
        bool user_resizes;
    } cases[] = {{80, false}, {80, true}, {120, false}};  // a wider one keeps its width
    for (const auto& k : cases) {
        const bool user_resizes = k.user_resizes;
        const std::string cols = std::to_string(k.cols);
        SCOPED_TRACE(cols + (user_resizes ? " columns, sized otherwise by the user" : " columns, left as it grew"));
        dostest::Tree tree;
        tree.dir("c/SUB1");
        tree.dir("home");
        termtest::PtyRun run(tree.path("c"), tree.path("home"), k.cols, 24);
        size_t at = run.wait_output("\x1b[8;30;" + cols + "t");
        ASSERT_NE(at, std::string::npos) << run.output();
        EXPECT_NE(run.output().find("\x1b[?2004h"), std::string::npos);
        run.resize(k.cols, 30);
        // The whole screen, its last frame row included, once it has grown.
        at = run.wait_output("Enter Function Code or ESC To Terminate", at);
        ASSERT_NE(at, std::string::npos) << run.output();
        if (user_resizes) run.resize(100, 40);
        run.send("\x1b");
        EXPECT_EQ(run.wait_exit(), 0);
        const std::string after = run.output().substr(at);
        EXPECT_EQ(after.find("\x1b[8;24;" + cols + "t") != std::string::npos, !user_resizes) << after;
        EXPECT_NE(after.find("\x1b[?2004l"), std::string::npos);
    }
}

// What the shell finds after the program: the same terminal settings, the
// normal screen with what was on it before, no alternate screen.
void expect_restored(const Session& s) {
    EXPECT_FALSE(s.read("stty.before").empty());
    EXPECT_EQ(s.read("stty.after"), s.read("stty.before"));
    EXPECT_FALSE(s.alternate_screen());
    const std::string text = s.plain();
    EXPECT_NE(text.find("before-the-program"), std::string::npos) << text;
    EXPECT_EQ(text.find("DOS Directory Assistance"), std::string::npos) << text;
}

TEST_F(TerminalDisplay, TerminalRestoredAfterEsc) {
    Session s(80, 30);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    EXPECT_TRUE(s.alternate_screen());
    s.keys("Escape");
    EXPECT_EQ(s.wait_status(), "status=0\n") << dump(s);
    expect_restored(s);
}

TEST_F(TerminalDisplay, TerminalRestoredAfterSignals) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        Session s(80, 30);
        ASSERT_TRUE(on_main_screen(s)) << dump(s);
        s.keys("7");
        ASSERT_TRUE(s.wait_text(19, 4, "C:\\SUB2")) << dump(s);
        ASSERT_EQ(::kill(s.program_pid(), sig), 0);
        EXPECT_EQ(s.wait_status(), "status=" + std::to_string(128 + sig) + "\n") << dump(s);
        expect_restored(s);
    }
}

TEST_F(TerminalDisplay, CtrlCEndsTheRunAsTheSignalDoes) {
    Session s(80, 30);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.keys("C-c");
    EXPECT_EQ(s.wait_status(), "status=" + std::to_string(128 + SIGINT) + "\n") << dump(s);
    expect_restored(s);
}

TEST_F(TerminalDisplay, SuspendedAndContinuedRedraws) {
    Session s(80, 30, "DIRASSIST_DISPLAY=terminal", true);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.keys("C-z");
    // Stopped: the shell has its terminal and its screen back.
    ASSERT_TRUE(s.wait_for([&](const Pane&) { return s.exists("stopped"); })) << dump(s);
    EXPECT_FALSE(s.alternate_screen());
    s.touch("continue");
    ASSERT_TRUE(s.wait_for([&](const Pane&) { return s.alternate_screen(); })) << dump(s);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.keys("7");
    ASSERT_TRUE(s.wait_text(19, 4, "C:\\SUB2")) << dump(s);
    s.keys("Escape Escape Escape");
    EXPECT_EQ(s.wait_status(), "status=0\n") << dump(s);
    expect_restored(s);
}

TEST_F(TerminalDisplay, ChosenWithoutADisplayServerWhenRunInATerminal) {
    Session s(80, 30, "");
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
}

// ncurses is loaded when the terminal display is chosen. When it cannot be
// (here a file on LD_LIBRARY_PATH that is no library), the run ends with
// one line naming it, status 2, the terminal as it was.
TEST_F(TerminalDisplay, WithoutNcursesTheRunEndsWithAMessage) {
    dostest::Tree libs;
    libs.file("libncursesw.so.6", "not a library\n");
    Session s(80, 30, "DIRASSIST_DISPLAY=terminal LD_LIBRARY_PATH='" + libs.path() + "'");
    EXPECT_EQ(s.wait_status(), "status=2\n") << dump(s);
    const std::string err = s.read("stderr");
    EXPECT_NE(err.find("cannot show the screen in the terminal (ncurses cannot be loaded: "), std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    expect_restored(s);
}

// Without a display server and without a terminal: one line naming both
// ways to run, status 2. A display that is neither is refused as well.
TEST(TerminalChoice, NeitherWindowNorTerminal) {
    struct Case {
        const char* display;
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "run it in a terminal, or from a script with DIRASSIST_SCRIPT=FILE"},
                          Case{"terminal", "cannot show the screen in the terminal"},
                          Case{"Window", "no display server reachable to open the window"},
                          Case{"screen", "DIRASSIST_DISPLAY=screen is neither window nor terminal"}}) {
        SCOPED_TRACE(c.display ? c.display : "default");
        dostest::Tree t;
        t.dir("c");
        support::Env env{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        if (c.display) env["DIRASSIST_DISPLAY"] = c.display;
        const support::Result r = support::run({DIRASSIST_BINARY}, env, t.path("c"));
        EXPECT_EQ(r.status, 2);
        const std::string text = r.out + r.err;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}

}  // namespace
