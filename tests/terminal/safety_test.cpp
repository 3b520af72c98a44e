// SPDX-License-Identifier: MIT
// The terminal display's safety under tmux: keys decoded as whole sequences
// (nothing of an unknown one reaches the program, on every terminal type),
// nothing typed lost, bracketed paste, Ctrl+L, a locale that cannot show
// the characters, a terminal without colours, and a terminal of 24 rows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"
#include "terminal/tmux.h"

namespace {

using termtest::Cell;
using termtest::cell_at;
using termtest::Options;
using termtest::Pane;
using termtest::Session;
using termtest::text_at;

class TerminalSafety : public ::testing::Test {
protected:
    void SetUp() override {
        if (termtest::run_output("tmux -V 2>&1").rfind("tmux", 0) != 0) GTEST_SKIP() << "tmux is not installed";
    }
};

std::string dump(const Session& s) {
    return "pane:\n" + s.plain() + "standard error:\n" + s.read("stderr") +
           (s.exists("status") ? "the run ended: " + s.read("status") : std::string("the program runs\n"));
}

const char* const kFunctionPrompt = "Enter Function Code or ESC To Terminate";
const char* const kDrivePrompt = "Enter Drive, Such As C:, PGDN or ESC";
const char* const kListHint = "Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC";
const char* const kEraseHint = "ESC All-Enter To Select-F2 Unmark-Up/Down-PgUp/PgDn";
const char* const kConfirm = "ESC To Terminate - Any Key To Contunue";

bool on_main_screen(const Session& s) { return s.wait_text(12, 21, kFunctionPrompt); }

// Whether the pane shows `text` anywhere.
bool shows(const Pane& p, const std::string& text) {
    for (int r = 1; r <= static_cast<int>(p.size()); ++r)
        if (text_at(p, r, 1, 200).find(text) != std::string::npos) return true;
    return false;
}

// ---- 1. key sequences --------------------------------------------------------

#define CSI "\x1b["
#define SS3 "\x1bO"

struct Seq {
    const char* name;
    const char* bytes;
};

// Keys the program knows, with the BIOS keystroke they give (int 16h
// function 00h): a plain key, or a scan code that lists compare as a
// character (74h as 't').
const std::vector<Seq> kKnown = {
    {"Shift+Up -> Up", CSI "1;2A"},
    {"Shift+Down -> Down", CSI "1;2B"},
    {"Shift+Left -> Left", CSI "1;2D"},
    {"Shift+Home -> Home", CSI "1;2H"},
    {"Shift+End -> End", CSI "1;2F"},
    {"Shift+Home (CSI 7;2~) -> Home", CSI "7;2~"},
    {"Shift+End (CSI 8;2~) -> End", CSI "8;2~"},
    {"Shift+PgUp -> PgUp", CSI "5;2~"},
    {"Shift+PgDn -> PgDn", CSI "6;2~"},
    {"Shift+Ins -> Ins", CSI "2;2~"},
    {"Ctrl+Left -> 73h", CSI "1;5D"},
    {"Ctrl+Right -> 74h", CSI "1;5C"},
    {"Ctrl+End -> 75h", CSI "1;5F"},
    {"Ctrl+PgDn -> 76h", CSI "6;5~"},
    {"Ctrl+Home -> 77h", CSI "1;5H"},
    {"Ctrl+PgUp -> 84h", CSI "5;5~"},
    {"F1 (SS3 P) -> 3Bh", SS3 "P"},
    {"F3 (SS3 R) -> 3Dh", SS3 "R"},
    {"F5 -> 3Fh", CSI "15~"},
    {"Shift+F1 -> 54h", CSI "1;2P"},
    {"Ctrl+F2 -> 5Fh", CSI "1;5Q"},
    {"Alt+F4 -> 6Bh", CSI "1;3S"},
    {"Shift+F5 -> 58h", CSI "15;2~"},
    {"Ctrl+F8 -> 65h", CSI "19;5~"},
    {"Alt+F10 -> 71h", CSI "21;3~"},
};

// Sequences that must be dropped whole: nothing of them reaches the program.
const std::vector<Seq> kDropped = {
    {"Ctrl+Up", CSI "1;5A"},
    {"Ctrl+Down", CSI "1;5B"},
    {"Alt+Up", CSI "1;3A"},
    {"Alt+Down", CSI "1;3B"},
    {"Alt+Left", CSI "1;3D"},
    {"Alt+Home", CSI "1;3H"},
    {"Alt+End", CSI "1;3F"},
    {"Ctrl+Ins", CSI "2;5~"},
    {"Ctrl+Del", CSI "3;5~"},
    {"Alt+Del", CSI "3;3~"},
    {"Alt+PgUp", CSI "5;3~"},
    {"Alt+PgDn", CSI "6;3~"},
    {"F11", CSI "23~"},
    {"F12", CSI "24~"},
    {"Shift+F11", CSI "23;2~"},
    {"Ctrl+F12", CSI "24;5~"},
    {"Alt+F12", CSI "24;3~"},
    {"keypad 5 (CSI E)", CSI "E"},
    {"keypad 5 (CSI G)", CSI "G"},
    {"keypad 5 (SS3 E)", SS3 "E"},
    {"unknown final (CSI 99 x)", CSI "99x"},
    {"with an intermediate byte (CSI 2 SP q)", CSI "2 q"},
    {"private parameter (CSI ? 25 h)", CSI "?25h"},
    {"cut short by a letter (CSI 1;2 then z)", CSI "1;2"
                                                   "z"},
    {"OSC ended by BEL", "\x1b]0;a title\x07"},
    {"OSC ended by ST", "\x1b]52;c;SGVsbG8=\x1b\\"},
    {"DCS", "\x1bP1$r0m\x1b\\"},
    {"APC", "\x1b_apc text\x1b\\"},
};

std::string joined(const std::vector<Seq>& seqs) {
    std::string out;
    for (const Seq& s : seqs) out += s.bytes;
    return out;
}

std::vector<std::string> tree_files(const Session& s, const std::string& rel) {
    std::vector<std::string> names;
    for (const auto& [name, what] : s.tree().contents(rel)) names.push_back(name);
    return names;
}

class KeySequences : public TerminalSafety, public ::testing::WithParamInterface<const char*> {};

// One run per terminal type through the three places where a stray byte
// does harm: the function-code prompt, the directory list and the erase
// list with its confirmation. C:\2BB holds 25 files; the other directories
// begin with digits, so that every letter jump of the list goes to its top.
TEST_P(KeySequences, UnknownSequencesAreDroppedWholeAndModifiedKeysGiveTheirKeystrokes) {
    const std::string term = GetParam();
    if (termtest::run_output("infocmp " + term + " >/dev/null 2>&1 && echo yes") != "yes\n")
        GTEST_SKIP() << "no terminal type " << term;
    Options o;
    o.term = term;
    o.env = "DIRASSIST_DISPLAY=terminal DIRASSIST_TRASH=off";
    o.sample_tree = false;
    o.tree = [](const dostest::Tree& t) {
        t.dir("c/1AA");
        t.dir("c/3CC");
        for (int i = 1; i <= 25; ++i)
            t.file("c/2BB/N" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT", "x");
    };
    Session s(o);
    const std::vector<std::string> files = tree_files(s, "c/2BB");
    ASSERT_EQ(files.size(), 25u);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);

    // The function-code prompt: the whole table, then 5. No stray ESC ends
    // the run and no stray digit picks a function: 5 starts the erase.
    s.burst(joined(kKnown) + joined(kDropped));
    s.literal("5");
    ASSERT_TRUE(s.wait_for([](const Pane& p) {
        return text_at(p, 29, 12, 57) == kListHint && text_at(p, 3, 61, 17) == "Function Code   5";
    })) << "the function-code prompt, after the table\n"
        << dump(s);
    Pane p = s.pane();
    EXPECT_EQ(text_at(p, 5, 30, 30), std::string(30, ' ')) << "drive field\n" << dump(s);

    // The directory list: the whole table, then Ctrl+Right (74h, a jump to
    // the top here), two Shift+Down, and the dropped ones again. Enter
    // takes the third line, C:\2BB.
    s.burst(joined(kKnown) + joined(kDropped) + CSI "1;5C" CSI "1;2B" CSI "1;2B" + joined(kDropped));
    s.keys("Enter");
    ASSERT_TRUE(s.wait_text(12, 23, kDrivePrompt)) << "the directory list, after the table\n" << dump(s);
    p = s.pane();
    EXPECT_EQ(text_at(p, 6, 30, 30), "2BB" + std::string(27, ' ')) << "directory field\n" << dump(s);
    EXPECT_EQ(text_at(p, 5, 30, 30), "C:" + std::string(28, ' ')) << "drive field\n" << dump(s);

    // The erase list of C:\2BB: the whole table, then Enter marks one file.
    s.keys("NPage");
    ASSERT_TRUE(s.wait_text(13, 15, kEraseHint)) << dump(s);
    ASSERT_TRUE(s.wait_text(15, 61, "Files Found:    25")) << dump(s);
    s.burst(joined(kKnown) + joined(kDropped) + "\r");
    ASSERT_TRUE(s.wait_text(29, 38, "To Copy Files        1")) << "the erase list, after the table\n" << dump(s);
    p = s.pane();
    EXPECT_EQ(text_at(p, 13, 15, 51), kEraseHint) << dump(s);
    EXPECT_EQ(tree_files(s, "c/2BB"), files);

    // The confirmation: the dropped ones answer nothing; ESC then declines.
    s.keys("Escape");
    ASSERT_TRUE(s.wait_text(13, 22, kConfirm)) << dump(s);
    s.burst(joined(kDropped));
    s.keys("Escape");
    ASSERT_TRUE(on_main_screen(s)) << "after the confirmation\n" << dump(s);
    EXPECT_EQ(tree_files(s, "c/2BB"), files) << "files erased";
    s.keys("Escape");
    EXPECT_EQ(s.wait_status(), "status=0\n") << dump(s);
    EXPECT_EQ(tree_files(s, "c/2BB"), files) << "files erased";
}

INSTANTIATE_TEST_SUITE_P(Terms, KeySequences,
                         ::testing::Values("xterm-256color", "screen-256color", "tmux-256color", "linux", "vt100"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The incident: one Shift+Up in the erase list, on a terminal type whose
// database does not name it. It is a plain Up (nothing erased, the list
// still shown); ESC then Enter, after a lone ESC, is what erases.
TEST_F(TerminalSafety, ShiftUpInTheEraseListUnderScreenErasesNothing) {
    Options o;
    o.term = "screen-256color";
    o.env = "DIRASSIST_DISPLAY=terminal DIRASSIST_TRASH=off";
    o.sample_tree = false;
    o.tree = [](const dostest::Tree& t) {
        for (int i = 1; i <= 25; ++i) t.file("c/N" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT", "x");
    };
    Session s(o);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.literal("5");
    ASSERT_TRUE(s.wait_text(29, 12, kListHint)) << dump(s);
    s.keys("Enter");
    ASSERT_TRUE(s.wait_text(12, 23, kDrivePrompt)) << dump(s);
    s.keys("NPage");
    ASSERT_TRUE(s.wait_text(13, 15, kEraseHint)) << dump(s);
    // Down, Shift+Up, Enter: the first file marked.
    s.burst(SS3 "B" CSI
                "1;2A"
                "\r");
    EXPECT_TRUE(s.wait_text(29, 38, "To Copy Files        1")) << dump(s);
    ASSERT_EQ(tree_files(s, "c").size(), 25u) << "files erased";
    EXPECT_EQ(text_at(s.pane(), 17, 4, 14), "C:\\N01.DAT ***") << dump(s);
    s.keys("Escape");
    ASSERT_TRUE(s.wait_text(13, 22, kConfirm)) << dump(s);
    s.keys("Enter");
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    EXPECT_FALSE(s.exists("c/N01.DAT"));
    EXPECT_EQ(tree_files(s, "c").size(), 24u);
}

// ---- Ctrl+L (3): also the way to know that the program has taken all input before it

// The cursor as the user sees it: its place only while it is shown.
std::string cursor(const Session& s) {
    const std::string c = s.tmux("display -p -t 0 '#{cursor_flag} #{cursor_y} #{cursor_x}'");
    return c.rfind("1", 0) == 0 ? c : "hidden";
}

// Junk written over the pane from outside; Ctrl+L brings the screen back
// exactly (characters, colours, the cursor) and does not reach the program.
// The screen as it looks: each cell's character, background and attributes,
// and the foreground where a character shows it (a blank's foreground is
// invisible, and how a terminal records it depends on how the blanks were
// written). Blanks at the end of a row are left out: tmux keeps those that
// an erase to the end of the line made apart from those written one by one.
std::string capture(const Session& s) {
    std::string out;
    for (auto row : s.pane()) {
        while (!row.empty() && row.back().ch == U' ' && !row.back().reverse && !row.back().underline) row.pop_back();
        for (const auto& c : row) {
            out += termtest::text_at(Pane{{c}}, 1, 1, 1) + "|" + c.bg + "|" + (c.ch == U' ' ? "" : c.fg) + "|" +
                   (c.bold ? "b" : "") + (c.underline ? "u" : "") + (c.reverse ? "r" : "") + " ";
        }
        out += "\n";
    }
    return out;
}

// The first row where two captures differ, both ways.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string l1, l2;
    for (int row = 1; std::getline(x, l1); ++row) {
        if (!std::getline(y, l2)) return "row " + std::to_string(row) + " missing\n";
        if (l1 != l2) {
            std::size_t at = 0;
            while (at < l1.size() && at < l2.size() && l1[at] == l2[at]) ++at;
            return "row " + std::to_string(row) + " before: " + l1.substr(at > 20 ? at - 20 : 0, 80) + "\n" +
                   "row " + std::to_string(row) + " now:    " + l2.substr(at > 20 ? at - 20 : 0, 80) + "\n";
        }
    }
    return "";
}

// `before` is the screen to come back (what the pane shows now, unless
// given).
void expect_ctrl_l_restores(const Session& s, const char* where, std::string before = "",
                            std::string cursor_before = "") {
    SCOPED_TRACE(where);
    if (before.empty()) before = capture(s), cursor_before = cursor(s);
    s.scribble("\x1b[0m\x1b[2J\x1b[3;3HJUNK JUNK JUNK\x1b[20;10Hmore junk\x1b[1;1H");
    ASSERT_TRUE(s.wait_for([&](const Pane& p) { return shows(p, "JUNK JUNK JUNK"); })) << dump(s);
    s.keys("C-l");
    ASSERT_TRUE(s.wait_for([&](const Pane&) { return capture(s) == before && cursor(s) == cursor_before; }))
        << first_difference(before, capture(s)) << "cursor before " << cursor_before << " now " << cursor(s) << "\n"
        << dump(s);
}

// ---- 2. nothing typed is lost ----------------------------------------------

// The sub-directory field of "1=Make Sub Dir" (30 cells at row 7, column 30).
void to_sub_directory_prompt(const Session& s) {
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.literal("1");
    ASSERT_TRUE(s.wait_text(12, 23, kDrivePrompt)) << dump(s);
    s.keys("Enter");
    ASSERT_TRUE(s.wait_text(12, 27, "Enter Directory, PGDN or ESC")) << dump(s);
    s.keys("Enter");
    ASSERT_TRUE(s.wait_text(12, 28, "Enter Sub Directory or ESC")) << dump(s);
}

TEST_F(TerminalSafety, PastedTextIsKeptWhole) {
    const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    for (size_t n : {16, 24, 29}) {
        SCOPED_TRACE(std::to_string(n) + " characters in one write");
        Session s(80, 30);
        to_sub_directory_prompt(s);
        if (HasFatalFailure()) return;
        const std::string text = all.substr(0, n);
        s.burst(text);
        EXPECT_TRUE(s.wait_text(7, 30, text + std::string(30 - n, ' '))) << dump(s);
        EXPECT_TRUE(s.wait_text(12, 28, "Enter Sub Directory or ESC")) << dump(s);
    }
}

TEST_F(TerminalSafety, TwentyDownKeysInOneBurstMoveTwentyLines) {
    Options o;
    o.sample_tree = false;
    o.tree = [](const dostest::Tree& t) {
        for (int i = 1; i <= 30; ++i) t.dir("c/D" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    };
    Session s(o);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.literal("7");
    ASSERT_TRUE(s.wait_text(29, 12, kListHint)) << dump(s);
    std::string downs;
    for (int i = 0; i < 20; ++i) downs += SS3 "B";  // Down as the terminal type names it
    s.burst(downs);
    s.keys("Enter");
    ASSERT_TRUE(s.wait_text(12, 23, kDrivePrompt)) << dump(s);
    EXPECT_EQ(text_at(s.pane(), 6, 30, 4), "D20 ") << dump(s);
}

// Bracketed paste: the program asks for it; tmux then wraps a paste in
// ESC [ 200 ~ ... ESC [ 201 ~, and the text is typed key by key with its
// control characters (but Tab) dropped: a pasted line end takes no field
// and answers no confirmation.
TEST_F(TerminalSafety, BracketedPasteTypesTheTextAndDropsItsControls) {
    Options o;
    o.log_output = true;
    Session s(o);
    to_sub_directory_prompt(s);
    if (HasFatalFailure()) return;
    EXPECT_NE(s.read("output").find(CSI "?2004h"), std::string::npos) << "bracketed paste never turned on";
    // tmux's own paste (its line end sent as CR), bracketed only when the
    // program asked for it.
    s.tmux("set-buffer -b p 'NE\nW\001DIR'");
    s.tmux("paste-buffer -p -b p -t 0");
    ASSERT_TRUE(s.wait_text(7, 30, "NEWDIR" + std::string(24, ' '))) << dump(s);
    EXPECT_EQ(text_at(s.pane(), 12, 28, 26), "Enter Sub Directory or ESC") << dump(s);
    // The same as a terminal sends it, with a Tab: kept, it takes the field.
    s.burst(CSI
            "200~"
            "\x08"
            "X\t" CSI "201~");
    ASSERT_TRUE(s.wait_text(12, 36, "C:\\NEWDIRX")) << dump(s);
    EXPECT_EQ(text_at(s.pane(), 13, 19, 30), "Directory Not Found - Create ?") << dump(s);
}

TEST_F(TerminalSafety, PastedLineEndAnswersNoConfirmation) {
    Options o;
    o.env = "DIRASSIST_DISPLAY=terminal DIRASSIST_TRASH=off";
    Session s(o);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.literal("5");
    ASSERT_TRUE(s.wait_text(29, 12, kListHint)) << dump(s);
    s.keys("Enter");
    ASSERT_TRUE(s.wait_text(12, 23, kDrivePrompt)) << dump(s);
    s.keys("NPage");
    ASSERT_TRUE(s.wait_text(13, 15, kEraseHint)) << dump(s);
    s.keys("Escape");
    ASSERT_TRUE(s.wait_text(13, 22, kConfirm)) << dump(s);
    // The paste; then Ctrl+L's redraw shows the screen once the program has
    // taken it: the confirmation still.
    const std::string before = capture(s), cursor_before = cursor(s);
    s.burst(CSI
            "200~"
            "\r\n\x01\x1f" CSI "201~");
    expect_ctrl_l_restores(s, "after the paste", before, cursor_before);
    EXPECT_TRUE(s.exists("c/A.TXT")) << "the paste answered the confirmation: A.TXT erased";
    s.keys("Escape");
    EXPECT_TRUE(on_main_screen(s)) << dump(s);
    EXPECT_TRUE(s.exists("c/A.TXT")) << "A.TXT erased";
}

// Whether the output turned bracketed paste on and, after the last time,
// off again.
void expect_bracketed_paste_off(const Session& s) {
    const std::string out = s.read("output");
    const size_t on = out.rfind(CSI "?2004h");
    ASSERT_NE(on, std::string::npos) << "bracketed paste never turned on";
    EXPECT_NE(out.find(CSI "?2004l", on), std::string::npos) << "bracketed paste left on";
}

TEST_F(TerminalSafety, BracketedPasteOffAfterEveryWayOut) {
    struct Way {
        const char* name;
        int signal;  // 0: a key
        const char* key;
    };
    for (const Way& w : {Way{"ESC", 0, "Escape"}, Way{"Ctrl+C", 0, "C-c"}, Way{"SIGTERM", SIGTERM, nullptr},
                         Way{"SIGHUP", SIGHUP, nullptr}, Way{"SIGQUIT", SIGQUIT, nullptr}}) {
        SCOPED_TRACE(w.name);
        Options o;
        o.log_output = true;
        Session s(o);
        ASSERT_TRUE(on_main_screen(s)) << dump(s);
        s.literal("7");
        ASSERT_TRUE(s.wait_text(29, 12, kListHint)) << dump(s);
        if (w.signal) {
            ASSERT_EQ(::kill(s.program_pid(), w.signal), 0);
        } else if (std::string(w.key) == "Escape") {
            s.keys("Escape");
            ASSERT_TRUE(s.wait_text(12, 23, kDrivePrompt)) << dump(s);
            s.keys("Escape");
            ASSERT_TRUE(on_main_screen(s)) << dump(s);
            s.keys("Escape");
        } else {
            s.keys(w.key);
        }
        EXPECT_NE(s.wait_status(), "(still running)") << dump(s);
        expect_bracketed_paste_off(s);
    }
    // Suspended (Ctrl+Z): off while the shell has the terminal, on again
    // when the program is back.
    Options o;
    o.log_output = true;
    o.job_control = true;
    Session s(o);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.keys("C-z");
    ASSERT_TRUE(s.wait_for([&](const Pane&) { return s.exists("stopped"); })) << dump(s);
    expect_bracketed_paste_off(s);
    const size_t before = s.read("output").size();
    s.touch("continue");
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    ASSERT_TRUE(s.wait_for([&](const Pane&) {
        return s.read("output").find(CSI "?2004h", before) != std::string::npos;
    })) << "bracketed paste not on again";
    s.keys("Escape");
    EXPECT_EQ(s.wait_status(), "status=0\n") << dump(s);
    expect_bracketed_paste_off(s);
}

// ---- 3. Ctrl+L ---------------------------------------------------------------

TEST_F(TerminalSafety, CtrlLRedrawsTheWholeScreen) {
    Session s(80, 30);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    expect_ctrl_l_restores(s, "the function-code prompt");
    if (HasFatalFailure()) return;
    s.literal("7");
    ASSERT_TRUE(s.wait_text(29, 12, kListHint)) << dump(s);
    s.keys("Down");
    ASSERT_TRUE(s.wait_for([](const Pane& p) { return cell_at(p, 18, 5).bg != cell_at(p, 18, 60).bg; })) << dump(s);
    expect_ctrl_l_restores(s, "the directory list");
    if (HasFatalFailure()) return;
    s.keys("Enter");
    ASSERT_TRUE(s.wait_text(12, 23, kDrivePrompt)) << dump(s);
    ASSERT_TRUE(s.wait_text(6, 30, "SUB1")) << dump(s);
    expect_ctrl_l_restores(s, "the drive prompt");
    if (HasFatalFailure()) return;
    s.keys("Escape");
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.keys("Escape");
    EXPECT_EQ(s.wait_status(), "status=0\n") << dump(s);
}

// ---- 4. a locale that cannot encode the characters ---------------------------

bool is_line(char32_t c) { return c >= 0x2500 && c <= 0x257F; }

TEST_F(TerminalSafety, CLocaleShowsEachCellAtItsWidth) {
    auto make = [](const std::string& locale) {
        Options o;
        o.lang = o.lc_all = locale;
        o.log_output = true;
        o.tree = [](const dostest::Tree& t) {
            t.file("c/café.txt", "12345");
            t.file("c/£5.txt", "1");
            // One time for both runs, so that their listings agree.
            for (const char* f : {"c/café.txt", "c/£5.txt", "c/A.TXT"}) {
                const struct utimbuf times { 1700000000, 1700000000 };
                ::utime(t.path(f).c_str(), &times);
            }
        };
        return o;
    };
    Session utf8(make("C.UTF-8")), c(make("C"));
    // The file listing of C:\ (7, Enter on C:\, PgDn) in both.
    for (const Session* s : {&utf8, &c}) {
        ASSERT_TRUE(on_main_screen(*s)) << dump(*s);
        s->literal("7");
        ASSERT_TRUE(s->wait_text(29, 12, kListHint)) << dump(*s);
        s->keys("Enter");
        ASSERT_TRUE(s->wait_text(12, 23, kDrivePrompt)) << dump(*s);
        s->keys("NPage");
        ASSERT_TRUE(s->wait_text(13, 27, "PgUp , PgDn , or ESC To End")) << dump(*s);
        ASSERT_TRUE(s->wait_text(15, 61, "Files Found:     3")) << dump(*s);
    }
    const Pane u = utf8.pane(), p = c.pane();
    // Where the UTF-8 run shows the names, the C run shows them with '?'.
    int cafe = 0, pound = 0;
    for (int r = 17; r <= 27; ++r) {
        if (text_at(u, r, 4, 8) == "CAFÉ.TXT") cafe = r;
        if (text_at(u, r, 4, 6) == "£5.TXT") pound = r;
    }
    ASSERT_TRUE(cafe && pound) << "UTF-8:\n" << utf8.plain();
    EXPECT_EQ(text_at(p, cafe, 4, 8), "CAF?.TXT") << dump(c);
    EXPECT_EQ(text_at(p, pound, 4, 6), "?5.TXT") << dump(c);
    // Every cell in its column: the same character, a line as a line (from
    // the line-drawing set) or + - |, a character the locale cannot encode
    // as '?'.
    for (int r = 1; r <= 30; ++r)
        for (int col = 1; col <= 80; ++col) {
            const char32_t a = cell_at(u, r, col).ch, b = cell_at(p, r, col).ch;
            const bool ok = a == b || (is_line(a) && (is_line(b) || b == '+' || b == '-' || b == '|')) ||
                            (a >= 0x80 && !is_line(a) && b == '?');
            EXPECT_TRUE(ok) << "row " << r << " column " << col << ": UTF-8 U+" << std::hex << int(a) << ", C U+"
                            << int(b) << std::dec << "\nUTF-8:\n"
                            << utf8.plain() << "C:\n"
                            << c.plain();
            if (!ok) return;
            EXPECT_NE(b, U'\uFFFD');
        }
    // No byte above 7Fh reached the C terminal.
    const std::string out = c.read("output");
    ASSERT_FALSE(out.empty());
    const auto high =
        std::find_if(out.begin(), out.end(), [](char ch) { return static_cast<unsigned char>(ch) > 0x7F; });
    EXPECT_EQ(high, out.end()) << "byte " << std::hex
                               << (high == out.end() ? 0 : int(static_cast<unsigned char>(*high))) << " at " << std::dec
                               << (high - out.begin()) << " of " << out.size();
}

// ---- 5. a terminal without colours -------------------------------------------

bool marked(const Cell& c) { return c.reverse || c.bold || c.underline; }

TEST_F(TerminalSafety, Vt100ShowsTheHighlightAndThePointerInReverse) {
    Options o;
    o.term = "vt100";
    Session s(o);
    ASSERT_TRUE(on_main_screen(s)) << dump(s);
    s.literal("7");
    ASSERT_TRUE(s.wait_text(19, 4, "C:\\SUB2")) << dump(s);
    auto highlighted = [](const Pane& p, int row) { return marked(cell_at(p, row, 5)) && marked(cell_at(p, row, 6)); };
    Pane p = s.pane();
    EXPECT_TRUE(highlighted(p, 17)) << s.tmux("capture-pane -p -e -t 0");
    EXPECT_FALSE(highlighted(p, 18));
    EXPECT_FALSE(highlighted(p, 19));
    s.keys("Down");
    EXPECT_TRUE(s.wait_for([&](const Pane& q) { return highlighted(q, 18) && !highlighted(q, 17); }))
        << s.tmux("capture-pane -p -e -t 0");
    // The drive prompt: the pointer on the field's first cell, in reverse
    // (the cell after it plain).
    s.keys("Escape");
    ASSERT_TRUE(s.wait_text(12, 23, kDrivePrompt)) << dump(s);
    ASSERT_TRUE(s.wait_text(5, 30, "C:")) << dump(s);
    EXPECT_TRUE(s.wait_for([](const Pane& q) { return marked(cell_at(q, 5, 30)) && !marked(cell_at(q, 5, 31)); }))
        << s.tmux("capture-pane -p -e -t 0");
}

// ---- 6. 80 x 24 --------------------------------------------------------------

// One step of a run: keys ("{Enter}", "{Esc}", "{PgDn}", "{Down}" or text
// typed as it is), and a text that must be in view afterwards (the row
// being worked on).
struct Step {
    std::vector<std::string> keys;
    std::string visible;
};

std::string script_line(const std::string& key) {
    if (key == "{Enter}") return "key ENTER";
    if (key == "{Esc}") return "key ESC";
    if (key == "{PgDn}") return "key PGDN";
    if (key == "{Down}") return "key DOWN";
    return "type " + key;
}

void send(const Session& s, const std::string& key) {
    if (key == "{Enter}")
        s.keys("Enter");
    else if (key == "{Esc}")
        s.keys("Escape");
    else if (key == "{PgDn}")
        s.keys("NPage");
    else if (key == "{Down}")
        s.keys("Down");
    else
        s.literal(key);
}

std::vector<std::u32string> read_dump(const std::string& path) {
    std::vector<std::u32string> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto cps = termtest::decode_utf8(line);
        rows.emplace_back(cps.begin(), cps.end());
    }
    rows.resize(30);
    for (auto& r : rows) r.resize(80, U' ');
    return rows;
}

// Lines and blocks (the frames, drawn between the cells, and the dump's
// border) count as blanks.
char32_t plain_char(char32_t c) { return c >= 0x2500 && c <= 0x259F ? U' ' : c; }

// The screen row (0-based) the pane's first row shows, when the pane's rows
// equal as many consecutive rows of the dump (the view's last column of its
// first and last row left out: the mark); -1 when they do not.
int view_offset(const Pane& p, const std::vector<std::u32string>& screen, int rows) {
    for (int top = 0; top + rows <= 30; ++top) {
        bool same = true;
        for (int r = 0; r < rows && same; ++r)
            for (int c = 0; c < 80 && same; ++c) {
                if (c == 79 && (r == 0 || r == rows - 1)) continue;
                same = plain_char(cell_at(p, r + 1, c + 1).ch) == plain_char(screen[top + r][c]);
            }
        if (same) return top;
    }
    return -1;
}

bool same_look(const Cell& a, const Cell& b) {
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.reverse == b.reverse && a.bold == b.bold;
}

struct Flow {
    const char* code;
    std::vector<Step> steps;
    std::function<void(const Session&)> check;  // the files afterwards
};

const char* const kFileNamePrompt = "Enter From File Name , Wild Cards or ESC";

std::vector<Flow> flows() {
    const Step main{{}, kFunctionPrompt};
    const Step drive{{"{Enter}"}, kDrivePrompt};
    const Step dir{{"{Enter}"}, "Enter Directory, PGDN or ESC"};
    const Step sub{{"{Enter}"}, "Enter Sub Directory or ESC"};
    return {
        {"0",
         {main,
          {{"0"}, kDrivePrompt},
          dir,
          {{"NEWD", "{Enter}"}, "Directory Not Found - Create ?"},
          {{"Y"}, kFunctionPrompt}},
         [](const Session& s) { EXPECT_TRUE(s.tree().is_dir("c/NEWD")); }},
        {"1",
         {main,
          {{"1"}, kDrivePrompt},
          dir,
          sub,
          {{"SUBX", "{Enter}"}, "Directory Not Found - Create ?"},
          {{"Y"}, kFunctionPrompt}},
         [](const Session& s) { EXPECT_TRUE(s.tree().is_dir("c/SUBX")); }},
        {"2",
         {main,
          {{"2"}, kListHint},
          drive,
          dir,
          sub,
          {{"{Enter}"}, kFileNamePrompt},
          {{"NEW.TXT", "{Enter}"}, kConfirm},
          {{"{Enter}"}, "File Created"},
          {{"{Enter}"}, kFunctionPrompt}},
         [](const Session& s) { EXPECT_TRUE(s.exists("c/NEW.TXT")); }},
        {"3",
         {main,
          {{"3"}, kListHint},
          {{"{Down}", "{Enter}"}, kDrivePrompt},
          {{"{PgDn}"}, "Any Key To Remove Directory - ESC To Cancel"},
          {{"{Enter}"}, "Directory Successfully Removed"},
          {{"{Enter}"}, kFunctionPrompt}},
         [](const Session& s) { EXPECT_FALSE(s.exists("c/SUB1")); }},
        {"4",
         {main,
          {{"4"}, kListHint},
          {{"{Down}", "{Down}"}, kListHint},
          {{"{Enter}"}, kDrivePrompt},
          {{"{PgDn}"}, "Any Key To Remove Directory - ESC To Cancel"},
          {{"{Enter}"}, "Directory Successfully Removed"},
          {{"{Enter}"}, kFunctionPrompt}},
         [](const Session& s) { EXPECT_FALSE(s.exists("c/SUB2")); }},
        {"5",
         {main,
          {{"5"}, kListHint},
          drive,
          {{"{PgDn}"}, kEraseHint},
          {{"{Enter}"}, "To Copy Files        1"},
          {{"{Esc}"}, kConfirm},
          {{"{Enter}"}, kFunctionPrompt}},
         [](const Session& s) { EXPECT_FALSE(s.exists("c/A.TXT")); }},
        {"6",
         {main,
          {{"6"}, kListHint},
          drive,
          dir,
          sub,
          {{"{Enter}"}, kFileNamePrompt},
          {{"A.TXT", "{Enter}"}, "Enter File Size In Bytes"},
          {{"5", "{Enter}"}, kConfirm},
          {{"{Enter}"}, "File Size Will Be:"},
          {{"{Enter}"}, "New File Size Is:"},
          {{"{Enter}"}, kFunctionPrompt}},
         [](const Session& s) { EXPECT_EQ(s.tree().size("c/A.TXT"), 5); }},
        {"7",
         {main, {{"7"}, kListHint}, drive, {{"{PgDn}"}, "PgUp , PgDn , or ESC To End"}, {{"{Esc}"}, kFunctionPrompt}},
         nullptr},
        {"8",
         {main,
          {{"8"}, kListHint},
          drive,
          dir,
          sub,
          {{"{Enter}"}, kFileNamePrompt},
          {{"A.TXT", "{Enter}"}, "Select Rename To Directory"},
          {{"{Enter}"}, "Enter Rename To File Name or ESC"},
          {{"B.TXT", "{Enter}"}, "Press Any Key To Continue - ESC To Terminate"},
          {{"{Enter}"}, "File Has Been Renamed"},
          {{"{Enter}"}, kFunctionPrompt}},
         [](const Session& s) { EXPECT_TRUE(s.exists("c/B.TXT") && !s.exists("c/A.TXT")); }},
    };
}

class SmallTerminal : public TerminalSafety, public ::testing::WithParamInterface<int> {};

// Each function run in an 80 x 24 pane and headless (a copy of the same
// tree, the same keys, a `screen` dump after each step): after each step
// the pane shows 24 consecutive rows of the dump, the row being worked on
// among them, and a mark in the last column where rows are hidden above
// or below.
TEST_P(SmallTerminal, EachFunctionShowsAFollowingViewOfTheScreen) {
    const Flow flow = flows()[GetParam()];
    constexpr int kRows = 24;
    Options o;
    o.rows = kRows;
    o.env = "DIRASSIST_DISPLAY=terminal DIRASSIST_TRASH=off";
    o.tree = [](const dostest::Tree& t) {
        termtest::run_output("cp -a '" + t.path("c") + "' '" + t.path("headless") + "'");
    };
    Session s(o);
    // The headless run of the same steps.
    const std::string hl = s.tree().path("headless");
    {
        std::ofstream script(s.tree().path("steps.script"));
        for (size_t i = 0; i < flow.steps.size(); ++i) {
            for (const std::string& k : flow.steps[i].keys) script << script_line(k) << "\n";
            script << "screen " << s.tree().path("step" + std::to_string(i) + ".txt") << "\n";
        }
        script << "key ESC\n";
    }
    const support::Result r = support::run(
        {DIRASSIST_BINARY},
        {{"DIRASSIST_SCRIPT", s.tree().path("steps.script")}, {"DIRASSIST_DRIVE_C", hl}, {"DIRASSIST_TRASH", "off"}},
        hl);
    ASSERT_EQ(r.status, 0) << r.err;

    for (size_t i = 0; i < flow.steps.size(); ++i) {
        const Step& step = flow.steps[i];
        std::string keys;
        for (const std::string& k : step.keys) keys += k + " ";
        SCOPED_TRACE("function " + std::string(flow.code) + ", step " + std::to_string(i) + ": " + keys);
        for (const std::string& k : step.keys) send(s, k);
        const auto screen = read_dump(s.tree().path("step" + std::to_string(i) + ".txt"));
        int top = -1;
        const bool ok = s.wait_for([&](const Pane& p) {
            top = view_offset(p, screen, kRows);
            return top >= 0 && shows(p, step.visible);
        });
        ASSERT_TRUE(ok) << "the headless screen:\n" << s.read("step" + std::to_string(i) + ".txt") << dump(s);
        const Pane p = s.pane();
        if (top > 0) {
            EXPECT_FALSE(same_look(cell_at(p, 1, 80), cell_at(p, 2, 80))) << "no mark for the " << top << " rows above";
        }
        if (top + kRows < 30) {
            EXPECT_FALSE(same_look(cell_at(p, kRows, 80), cell_at(p, kRows - 1, 80)))
                << "no mark for the " << 30 - kRows - top << " rows below";
        }
    }
    if (flow.check) flow.check(s);
    s.keys("Escape");
    EXPECT_EQ(s.wait_status(), "status=0\n") << dump(s);
}

INSTANTIATE_TEST_SUITE_P(Functions, SmallTerminal, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& i) { return "Code" + std::to_string(i.param); });

}  // namespace
