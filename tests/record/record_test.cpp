// SPDX-License-Identifier: MIT
// Recording a session as a script (--record FILE) and replaying it: the
// lines the recorder writes read back as the very inputs and checks, the file
// is made safely, a session over every function recorded in the terminal
// replays headless to the same files and screen, and a replay on a changed
// tree stops at the first check that differs. And the window's and the
// terminal's title naming the directory on screen with its host path.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "display/record.h"
#include "display/script.h"
#include "display/title.h"
#include "support/xserver.h"
#include "input/keys.h"
#include "support/run.h"
#include "support/tree.h"
#include "support/until.h"
#include "terminal/tmux.h"

namespace {

using pc::display::parse_script;
using pc::display::ScriptLine;
namespace input = pc::input;

// ---- the lines the recorder writes -----------------------------------------

ScriptLine only_line(const std::string& text) {
    const auto parsed = parse_script(text + "\n", "/");
    EXPECT_FALSE(parsed.error) << text << ": " << (parsed.error ? parsed.error->message : "");
    EXPECT_EQ(parsed.lines.size(), 1u) << text;
    return parsed.lines.empty() ? ScriptLine{} : parsed.lines[0];
}

bool has_control(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

TEST(KeyLines, EveryCharacterReadsBackAsTheSameCharacter) {
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        const std::string line = pc::display::key_line(input::key_for_char(static_cast<uint8_t>(c)));
        EXPECT_FALSE(has_control(line)) << line;
        const ScriptLine l = only_line(line);
        ASSERT_EQ(l.kind, ScriptLine::Kind::keys);
        ASSERT_EQ(l.keys.size() * static_cast<std::size_t>(l.repeat), 1u) << line;
        EXPECT_EQ(input::key_char(l.keys[0]), c) << line;
    }
}

TEST(KeyLines, EveryExtendedKeyReadsBackWithItsScanCode) {
    for (int scan = 0; scan < 256; ++scan) {
        SCOPED_TRACE(scan);
        const std::string line = pc::display::key_line(input::extended_key(static_cast<uint8_t>(scan)));
        const ScriptLine l = only_line(line);
        ASSERT_EQ(l.kind, ScriptLine::Kind::keys);
        ASSERT_EQ(l.keys.size(), 1u) << line;
        EXPECT_EQ(input::key_char(l.keys[0]), 0) << line;
        EXPECT_EQ(input::key_scan(l.keys[0]), scan) << line;
    }
    EXPECT_EQ(pc::display::key_line(input::extended_key(input::scan::down)), "key DOWN");
    EXPECT_EQ(pc::display::key_line(input::alt_key('D')), "key ALT-D");
    EXPECT_EQ(pc::display::key_line(input::key_for_char(0x82)), "type é");
}

TEST(ExpectLines, TextWithItsBlanksReadsBackExactly) {
    for (const std::string text : {"C:\\OLD ", "  two leading", "Enter Function Code or ESC To Terminate ", "#hash",
                                   "é ÿ ▒ "}) {
        const ScriptLine l = only_line(pc::display::expect_line(17, 4, text));
        EXPECT_EQ(l.kind, ScriptLine::Kind::expect);
        EXPECT_EQ(l.row, 17);
        EXPECT_EQ(l.col, 4);
        EXPECT_EQ(l.text, text);
    }
}

TEST(PressLines, ReadBackAsTheButtonsAtThePlace) {
    const ScriptLine p = only_line(pc::display::press_line(612, 40, 3));
    EXPECT_EQ(p.kind, ScriptLine::Kind::press);
    EXPECT_EQ(p.x, 612);
    EXPECT_EQ(p.y, 40);
    EXPECT_EQ(p.buttons, 3);
    EXPECT_EQ(only_line(pc::display::press_line(1, 2, 0)).kind, ScriptLine::Kind::release);
}

// The comment's text back, by the rule it is written with.
std::string unescape(const std::string& body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        const char n = body[i + 1];
        if (n == 'n') out += '\n', ++i;
        else if (n == 't') out += '\t', ++i;
        else if (n == '\\') out += '\\', ++i;
        else if (n == 'x' && i + 3 < body.size()) {
            out += static_cast<char>(std::stoi(body.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else
            out += body[i];
    }
    return out;
}

TEST(CommentLines, NoNameEndsTheCommentAndEachReadsBackAsItsBytes) {
    const std::vector<std::string> names = {
        "/home/user/Projects archive",
        "/tmp/a\nkey ESC",           // a newline and a line of the language after it
        "/tmp/cr\rhere",
        "/tmp/\x1b]2;evil\x07",      // a terminal's control sequence
        "/tmp/del\x7f",
        "/tmp/nel\xc2\x85next",     // U+0085, a C1 control
        "/tmp/caf\xe9",               // Latin-1, not UTF-8
        "/tmp/back\\slash\\n\\x41\\", // backslashes that look like escapes
        "C:\\WORK\\NEW",              // a DOS path stays as it is
        "/tmp/tab\there",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string line = pc::display::comment_line(name);
        ASSERT_EQ(line.rfind("# ", 0), 0u);
        EXPECT_FALSE(has_control(line)) << line;
        EXPECT_EQ(line.find("\xc2\x85"), std::string::npos) << line;
        const auto parsed = parse_script(line + "\ntype a\n", "/");
        EXPECT_FALSE(parsed.error);
        EXPECT_EQ(parsed.lines.size(), 1u) << "the comment let a line out: " << line;
        EXPECT_EQ(unescape(line.substr(2)), name) << line;
    }
    EXPECT_EQ(pc::display::comment_line("start C:\\WORK\\NEW"), "# start C:\\WORK\\NEW");
}

// ---- making the file -------------------------------------------------------

TEST(RecordFile, CreatedWithMode0600WhateverTheUmask) {
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        SCOPED_TRACE(mask);
        dostest::Tree t;
        const mode_t old = ::umask(mask);
        std::string error;
        auto r = pc::display::Recorder::create(t.path("rec"), &error);
        ::umask(old);
        ASSERT_TRUE(r) << error;
        struct ::stat st {};
        ASSERT_EQ(::lstat(t.path("rec").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

TEST(RecordFile, NeverReplacesAFileNorFollowsALink) {
    dostest::Tree t;
    t.file("kept", "the user's file");
    t.file("target", "a link's target");
    t.link("target", "to-file");
    t.link("nowhere", "dangling");
    for (const char* name : {"kept", "to-file", "dangling"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(pc::display::Recorder::create(t.path(name), &error));
        EXPECT_NE(error.find("exists"), std::string::npos) << error;
    }
    EXPECT_EQ(t.read("kept"), "the user's file");
    EXPECT_EQ(t.read("target"), "a link's target");
    EXPECT_FALSE(t.exists("nowhere")) << "the dangling link's target was made";
}

TEST(RecordFile, TheProgramSaysWhyItCannotRecordAndStartsNothing) {
    dostest::Tree t;
    t.dir("c");
    t.file("taken", "x");
    for (const std::string& file : {t.path("taken"), t.path("no/such/dir/rec")}) {
        SCOPED_TRACE(file);
        const auto r = support::run({DIRASSIST_BINARY, "--record", file}, {{"DIRASSIST_DRIVE_C", t.path("c")}}, t.path("c"));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("cannot record the session to " + file + ": "), std::string::npos) << r.err;
    }
    EXPECT_EQ(t.read("taken"), "x");
    // A display that cannot be opened: the run ends as it does without a
    // recording, and leaves no empty file to stand in the way of the next.
    const auto r = support::run({DIRASSIST_BINARY, "--record", t.path("rec"), "--display", "window"},
                                {{"DIRASSIST_DRIVE_C", t.path("c")}, {"DISPLAY", std::nullopt},
                                 {"WAYLAND_DISPLAY", std::nullopt}},
                                t.path("c"));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("no display server reachable"), std::string::npos) << r.err;
    EXPECT_FALSE(t.exists("rec"));
}

// A session run headless and recorded: each input the program read is in
// the file, after the checks of what it answered; keys it never read are not.
TEST(RecordFile, HoldsWhatTheProgramReadAfterChecksOfWhatItAnswered) {
    dostest::Tree t;
    t.dir("c/OLD");
    std::ofstream(t.path("script")) << "type 3\nkey DOWN\nkey ENTER\nkey ESC\nkey ESC\nkey ESC\n"
                                       "key ESC\ntype zzz\n";  // after the run's end: never read
    const auto r = support::run({DIRASSIST_BINARY, "--script", t.path("script"), "--record", "rec"},
                                {{"DIRASSIST_DRIVE_C", t.path("c")}}, t.path("c"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string rec = t.read("c/rec");
    EXPECT_EQ(rec.rfind("# dirassist ", 0), 0u) << rec;
    EXPECT_NE(rec.find("# drive C: = " + t.path("c") + "\n"), std::string::npos) << rec;
    EXPECT_NE(rec.find("# start C:\\\n"), std::string::npos) << rec;
    const std::string body = rec.substr(rec.find("\nexpect") + 1);
    EXPECT_EQ(body,
              "expect 12 21 Enter Function Code or ESC To Terminate \n"
              "type 3\n"
              "expect 29 12 Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC \n"
              "expect 17 4 C:\\ \n"
              "key DOWN\n"
              "expect 29 12 Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC \n"
              "expect 18 4 C:\\OLD \n"
              "key ENTER\n"
              "expect 12 23 Enter Drive, Such As C:, PGDN or ESC \n"
              "key ESC\n"
              "expect 12 21 Enter Function Code or ESC To Terminate \n"
              "key ESC\n");
    struct ::stat st {};
    ASSERT_EQ(::stat(t.path("c/rec").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Mouse readings: a press is written at each reading that reports a button,
// the release at the first that reports none; readings of no button are not
// inputs.
TEST(RecordFile, ButtonReadingsAsPressAndRelease) {
    dostest::Tree t;
    t.dir("c");
    // A click on "7=File Directory", then both buttons (a cancel) in the list.
    std::ofstream(t.path("script")) << "click 11 62\npress 100 300 3\nrelease\nkey ESC\nkey ESC\nkey ESC\n";
    const auto r = support::run({DIRASSIST_BINARY, "--script", t.path("script"), "--record", t.path("rec")},
                                {{"DIRASSIST_DRIVE_C", t.path("c")}}, t.path("c"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string rec = t.read("rec");
    const std::size_t click = rec.find("expect 12 21 Enter Function Code or ESC To Terminate \npress 492 168 1\n");
    const std::size_t both = rec.find("expect 17 4 C:\\ \npress 100 300 3\n");
    const std::size_t up = rec.find("\nrelease\n", both);
    EXPECT_NE(click, std::string::npos) << rec;
    EXPECT_NE(both, std::string::npos) << rec;
    EXPECT_NE(up, std::string::npos) << rec;
    EXPECT_LT(click, both);
    // The recording replays to the same end.
    const auto again = support::run({DIRASSIST_BINARY, "--script", t.path("rec")}, {{"DIRASSIST_DRIVE_C", t.path("c")}},
                                    t.path("c"));
    EXPECT_EQ(again.status, 0) << again.err;
}

// ---- a session in the terminal, replayed ------------------------------------

// The tree every function of the session acts on.
void session_tree(const dostest::Tree& t) {
    t.dir("c/OLD");
    t.dir("c/PARENT/KID");
    t.dir("c/DEST");
    t.dir("c/Projects archive");
    t.file("c/A.TXT", "a");
    t.file("c/R.BIN", "0123456789");
    t.file("c/OLD.TXT", "old");
}

bool tmux_there() { return termtest::run_output("tmux -V 2>&1").rfind("tmux", 0) == 0; }

// Waits for `text` anywhere on the pane.
bool wait_shown(const termtest::Session& s, const std::string& text) {
    return s.wait_for([&](const termtest::Pane&) { return s.plain().find(text) != std::string::npos; });
}

struct Step {
    std::string shown;  // what the pane shows before the keys go
    std::string keys;   // tmux send-keys arguments, or "click ROW COL" (a left click)
};

void send(const termtest::Session& s, const std::string& keys) {
    int row = 0, col = 0;
    if (std::sscanf(keys.c_str(), "click %d %d", &row, &col) == 2) {
        s.mouse(0, row, col, true);
        s.mouse(0, row, col, false);
    } else {
        s.keys(keys);
    }
}

const char* kCodePrompt = "Enter Function Code or ESC To Terminate";
const char* kListHelp = "Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC";

// From a function code to its file-name prompt: the root picked, the other
// fields as they come.
std::vector<Step> to_file_name(const std::string& code) {
    return {{kCodePrompt, code}, {kListHelp, "Enter"}, {"Enter Drive, Such As C:", "Enter"},
            {"Enter Directory, PGDN or ESC", "Enter"}, {"Enter Sub Directory or ESC", "Enter"}};
}

// Every function once, each step after its prompt is on the pane (an ESC
// typed ahead of its prompt could reach the program as Alt with the next
// key).
std::vector<Step> every_function() {
    std::vector<Step> s = {
        // 0: make NEWDIR
        {kCodePrompt, "0"}, {"Enter Drive, Such As C:", "Enter"}, {"Enter Directory, PGDN or ESC", "-l newdir"},
        {"newdir", "Enter"}, {"Directory Not Found - Create ?", "y"},
        // 1: make NEWDIR\INNER
        {kCodePrompt, "1"}, {"Enter Drive, Such As C:", "Enter"}, {"Enter Directory, PGDN or ESC", "-l newdir"},
        {"newdir", "Enter"}, {"Enter Sub Directory or ESC", "-l inner"}, {"inner", "Enter"},
        {"Directory Not Found - Create ?", "y"},
        // 3: remove OLD, picked by its letter
        {kCodePrompt, "3"}, {kListHelp, "o"}, {"C:\\OLD", "Enter"}, {"Enter Drive, Such As C:", "Enter"},
        {"Enter Directory, PGDN or ESC", "Enter"}, {"Any Key To Remove Directory - ESC To Cancel", "Space"},
        {"Press A Key . . . .", "Space"},
        // 4: remove PARENT\KID
        {kCodePrompt, "4"}, {kListHelp, "p"}, {"C:\\PARENT\\KID", "Down"}, {kListHelp, "Enter"},
        {"Enter Drive, Such As C:", "Enter"}, {"Enter Directory, PGDN or ESC", "Enter"},
        {"Enter Sub Directory or ESC", "Enter"}, {"Any Key To Remove Directory - ESC To Cancel", "Space"},
        {"Press A Key . . . .", "Space"},
    };
    auto add = [&](const std::vector<Step>& more) { s.insert(s.end(), more.begin(), more.end()); };
    // 2: create NEW.TXT
    add(to_file_name("2"));
    add({{"Enter From File Name , Wild Cards or ESC", "-l new.txt"}, {"new.txt", "Enter"},
         {"ESC To Terminate - Any Key To Contunue", "Space"}, {"File Created", "Space"}});
    // 5: erase A.TXT
    add(to_file_name("5"));
    add({{"Enter From File Name , Wild Cards or ESC", "-l a.txt"}, {"a.txt", "Enter"},
         {"ESC All-Enter To Select-F2 Unmark-Up/Down-PgUp/PgDn", "Escape"}, {"ERASE", "Space"}});
    // 6: R.BIN to 100 bytes
    add(to_file_name("6"));
    add({{"Enter From File Name , Wild Cards or ESC", "-l r.bin"}, {"r.bin", "Enter"},
         {"Enter File Size In Bytes", "-l 100"}, {"100", "Enter"}, {"ESC To Terminate - Any Key To Contunue", "Space"},
         {"File Size Will Be:", "Space"}, {"New File Size Is:", "Space"}});
    // 7: the root's files, started with a click on its menu line
    add(to_file_name("click 11 62"));
    add({{"Enter From File Name , Wild Cards or ESC", "Enter"}, {"PgUp , PgDn , or ESC To End", "Escape"}});
    // 8: OLD.TXT to DEST\NEW.TXT
    add(to_file_name("8"));
    add({{"Enter From File Name , Wild Cards or ESC", "-l old.txt"}, {"old.txt", "Enter"},
         {"Select Rename To Directory", "d"}, {"C:\\DEST", "Enter"}, {"To File Name:", "-l new.txt"},
         {"new.txt", "Enter"}, {"C:\\DEST\\NEW.TXT", "Space"}, {"File Has Been Renamed", "Space"}});
    return s;
}

// The screen's text as the terminal shows it and as a dump reads it, with
// the lines and bars drawn between and around the cells taken out (the two
// displays draw those differently), the frame's columns left out.
std::vector<std::string> comparable(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& r : rows) {
        std::string line;
        const auto cps = termtest::decode_utf8(r);
        for (std::size_t c = 2; c < cps.size() && c < 78; ++c) {
            const char32_t ch = cps[c] >= 0x2500 && cps[c] <= 0x259F ? U' ' : cps[c];
            line += termtest::utf8(ch);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// One session over every function, recorded in the terminal display; the
// tests replay it.
class RecordedSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!tmux_there()) return;
        termtest::Options o;
        o.sample_tree = false;
        o.tree = session_tree;
        o.env = "DIRASSIST_DISPLAY=terminal DIRASSIST_TRASH=off DIRASSIST_RECORD=../rec";
        session_ = new termtest::Session(o);
        const termtest::Session& s = *session_;
        for (const Step& step : every_function()) {
            if (!wait_shown(s, step.shown)) {
                failure_ = "the pane never showed \"" + step.shown + "\" before " + step.keys + ":\n" + s.plain();
                return;
            }
            send(s, step.keys);
        }
        if (!wait_shown(s, kCodePrompt)) {
            failure_ = "the session did not come back to the function code:\n" + s.plain();
            return;
        }
        screen_ = new std::vector<std::string>(comparable(lines_of(s.plain())));
        s.keys("Escape");
        status_ = s.wait_status();
        recording_ = s.read("rec");
        files_ = s.tree().contents("c");
    }
    static void TearDownTestSuite() {
        delete session_;
        delete screen_;
        session_ = nullptr;
        screen_ = nullptr;
    }
    void SetUp() override {
        if (!tmux_there()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(failure_.empty()) << failure_;
        ASSERT_EQ(status_, "status=0\n") << session_->plain() << session_->read("stderr");
    }

    // Replays the recording (with `extra` lines put before its last line, the
    // final ESC) on a fresh tree made by `make`.
    static support::Result replay(const dostest::Tree& t, const std::string& extra = "") {
        std::string rec = recording_;
        const std::size_t last = rec.rfind("\nexpect 12 21");
        rec.insert(last + 1, extra);
        std::ofstream(t.path("rec")) << rec;
        return support::run({DIRASSIST_BINARY, "--script", t.path("rec")},
                            {{"DIRASSIST_DRIVE_C", t.path("c")}, {"DIRASSIST_TRASH", "off"}}, t.path("c"));
    }

    static inline termtest::Session* session_ = nullptr;
    static inline std::string failure_, status_, recording_;
    static inline std::map<std::string, std::string> files_;
    static inline std::vector<std::string>* screen_ = nullptr;
};

TEST_F(RecordedSession, ReplaysOnAFreshCopyToTheSameFilesAndScreen) {
    // What the session did, to be done again.
    EXPECT_EQ(files_.count("NEWDIR/INNER"), 1u);
    EXPECT_EQ(files_.count("OLD"), 0u);
    EXPECT_EQ(files_.count("PARENT/KID"), 0u);
    EXPECT_EQ(files_.count("A.TXT"), 0u);
    EXPECT_EQ(files_["R.BIN"].size(), 100u);
    EXPECT_EQ(files_["DEST/NEW.TXT"], "old");
    EXPECT_EQ(files_.count("NEW.TXT"), 1u);
    // The click is in the recording as the buttons the program read.
    EXPECT_NE(recording_.find("\npress 492 168 1\n"), std::string::npos) << recording_;
    EXPECT_NE(recording_.find("\nrelease\n"), std::string::npos) << recording_;
    dostest::Tree t;
    session_tree(t);
    const auto r = replay(t, "screen " + t.path("screen") + "\n");
    EXPECT_EQ(r.status, 0) << r.err << "\nrecording:\n" << recording_;
    auto copy = t.contents("c");
    copy.erase("rec");
    EXPECT_EQ(copy, files_);
    EXPECT_EQ(comparable(lines_of(t.read("screen"))), *screen_);
}

TEST_F(RecordedSession, OnATreeWithARenamedDirectoryStopsAtItsPickAndChangesNothingAfter) {
    dostest::Tree t;
    session_tree(t);
    std::filesystem::rename(t.path("c/OLD"), t.path("c/OLDER"));
    // The first check that reads otherwise: the highlighted entry "C:\OLD"
    // that "3=Remove Dir" was answered with.
    const std::vector<std::string> lines = lines_of(recording_);
    int stop_line = 0;
    for (std::size_t i = 0; i < lines.size() && !stop_line; ++i)
        if (lines[i].rfind("expect 17 4 C:\\OLD", 0) == 0) stop_line = static_cast<int>(i) + 1;
    ASSERT_GT(stop_line, 0) << recording_;
    const auto r = replay(t);
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("script line " + std::to_string(stop_line) + ": expected \"C:\\OLD \" at row 17, column 4, "
                         "read \"C:\\OLDE\""),
              std::string::npos)
        << r.err;
    // Before that point: the two directories made. After it: nothing.
    EXPECT_TRUE(t.is_dir("c/NEWDIR/INNER"));
    EXPECT_TRUE(t.is_dir("c/OLDER"));
    EXPECT_TRUE(t.is_dir("c/PARENT/KID"));
    EXPECT_EQ(t.read("c/A.TXT"), "a");
    EXPECT_EQ(t.read("c/R.BIN"), "0123456789");
    EXPECT_EQ(t.read("c/OLD.TXT"), "old");
    EXPECT_FALSE(t.exists("c/NEW.TXT"));
}

TEST_F(RecordedSession, TheFileNamesTheDrivesAndTheStartAndIsTheUsersAlone) {
    const std::vector<std::string> lines = lines_of(recording_);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("# dirassist ", 0), 0u);
    EXPECT_EQ(lines[1], "# drive C: = " + session_->tree().path("c"));
    EXPECT_EQ(lines[2], "# start C:\\");
    struct ::stat st {};
    ASSERT_EQ(::stat(session_->tree().path("rec").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---- a replay shown --------------------------------------------------------

testsupport::XServer* server();

// "0=Make Directory" of C:\SHOWN, as a recording has it.
const char* kMakeShown =
    "expect 12 21 Enter Function Code or ESC To Terminate \n"
    "type 0\n"
    "expect 12 23 Enter Drive, Such As C:, PGDN or ESC \n"
    "key ENTER\n"
    "type shown\n"
    "key ENTER\n"
    "type y\n"
    "expect 12 21 Enter Function Code or ESC To Terminate \n"
    "key ESC\n";

// The replay of kMakeShown (written to `script`) shown in the terminal,
// with the given pause before each input.
termtest::Options shown_replay(const dostest::Tree& script, int pause_ms) {
    std::ofstream(script.path("rec")) << kMakeShown;
    termtest::Options o;
    o.sample_tree = false;
    o.env = "DIRASSIST_DISPLAY=terminal DIRASSIST_REPLAY_PAUSE=" + std::to_string(pause_ms) +
            " DIRASSIST_SCRIPT=" + script.path("rec");
    return o;
}

TEST(ShownReplay, RunsInTheTerminalAndTheWindowToItsEnd) {
    if (!tmux_there()) GTEST_SKIP() << "tmux is not installed";
    dostest::Tree script;
    termtest::Session s(shown_replay(script, 0));
    EXPECT_EQ(s.wait_status(), "status=0\n") << s.read("stderr");
    EXPECT_TRUE(s.tree().is_dir("c/SHOWN"));
    if (!server()) GTEST_SKIP() << "no virtual X server of the test's own could be started";
    dostest::Tree t;
    t.dir("c");
    const auto r = support::run({DIRASSIST_BINARY, "--script", script.path("rec"), "--display", "window"},
                                {{"DISPLAY", server()->display()}, {"DIRASSIST_DRIVE_C", t.path("c")},
                                 {"DIRASSIST_REPLAY_PAUSE", "0"}},
                                t.path("c"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(t.is_dir("c/SHOWN"));
}

// The pause before an input is the user's: a key then stops the run there,
// before the input is handed over.
TEST(ShownReplay, AKeyDuringThePauseStopsTheRunBeforeTheNextInput) {
    if (!tmux_there()) GTEST_SKIP() << "tmux is not installed";
    dostest::Tree script;
    termtest::Session s(shown_replay(script, 60000));
    // The function code's prompt is on the screen: the replay is in the
    // pause before its first input.
    ASSERT_TRUE(wait_shown(s, kCodePrompt)) << s.plain();
    s.keys("x");
    EXPECT_EQ(s.wait_status(), "status=5\n") << s.read("stderr");
    EXPECT_NE(s.read("stderr").find("the replay was stopped by a key before script line 2"), std::string::npos)
        << s.read("stderr");
    EXPECT_FALSE(s.tree().exists("c/SHOWN"));
}

TEST(RecordOption, NeedsAFileName) {
    for (const auto& [args, line] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--record"}, "dirassist: option '--record' needs an argument\n"},
             {{"-r"}, "dirassist: option '-r' needs an argument\n"},
             {{"--record", ""}, "dirassist: --record needs a file name\n"}}) {
        std::vector<std::string> argv{DIRASSIST_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = support::run(argv);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    }
    const auto help = support::run({DIRASSIST_BINARY, "--help"});
    for (const char* setting : {"--record FILE", "DIRASSIST_RECORD", "DIRASSIST_TITLE", "DIRASSIST_REPLAY_PAUSE"})
        EXPECT_NE(help.out.find(setting), std::string::npos) << setting;
}

// ---- titles ----------------------------------------------------------------

TEST(TitleText, NameDirectoryAndHostPath) {
    EXPECT_EQ(pc::display::title_text("C:\\PROJEC~1", std::string("/home/user/Projects archive")),
              "DOS Directory Assistance - C:\\PROJEC~1 = /home/user/Projects archive");
    EXPECT_EQ(pc::display::title_text("C:\\GONE", std::nullopt), "DOS Directory Assistance - C:\\GONE");
    EXPECT_EQ(pc::display::title_text("", std::nullopt), "DOS Directory Assistance");
}

TEST(TitleText, ControlsAndBrokenBytesNeverReachTheTerminal) {
    struct Case {
        std::string in;
        bool ascii;
        std::string out;
    };
    for (const Case& c : std::vector<Case>{
             {"/tmp/\x1b]2;x\x07", false, "/tmp/?]2;x?"},
             {"/tmp/caf\xc3\xa9", false, "/tmp/caf\xc3\xa9"},
             {"/tmp/caf\xc3\xa9", true, "/tmp/caf?"},
             {"/tmp/caf\xe9", false, "/tmp/caf?"},
             {"/tmp/nel\xc2\x85!", false, "/tmp/nel?!"},
             {"/tmp/\x7f\n", false, "/tmp/??"},
             {"/tmp/\xe6\x97\xa5\xe6\x9c\xac", true, "/tmp/??"},
             {"/tmp/\xed\xa0\x80", false, "/tmp/???"},  // a surrogate's encoding
         }) {
        EXPECT_EQ(pc::display::printable_title(c.in, c.ascii), c.out) << c.in;
    }
}

std::string pane_title(const termtest::Session& s) {
    std::string t = s.tmux("display -p -t 0 '#{pane_title}'");
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

// The title tmux gives a pane no program has titled: the host's name.
std::string host_title(const termtest::Session& s) {
    std::string t = s.tmux("display -p -t 0 '#{host}'");
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

bool wait_title(const termtest::Session& s, const std::string& want) {
    return s.wait_for([&](const termtest::Pane&) { return pane_title(s) == want; });
}

// From the directory list: ESC to the drive prompt, ESC to the function
// code, ESC to end the run, which ends with status 0.
void leave_list_and_end(const termtest::Session& s) {
    s.keys("Escape");
    ASSERT_TRUE(wait_shown(s, "Enter Drive, Such As C:")) << s.plain();
    s.keys("Escape");
    ASSERT_TRUE(wait_shown(s, kCodePrompt)) << s.plain();
    s.keys("Escape");
    EXPECT_EQ(s.wait_status(), "status=0\n");
}

void title_tree(const dostest::Tree& t) {
    t.dir("c/Projects archive");
    t.dir("c/SUB");
}

// Where the terminal type offers a title: the directory on screen with its
// host path, the highlighted one while the list is shown, and the title the
// terminal had back at every way out.
TEST(TerminalTitle, FollowsTheScreenAndIsGivenBackAtEveryWayOut) {
    if (!tmux_there()) GTEST_SKIP() << "tmux is not installed";
    struct Way {
        const char* name;
        std::function<void(const termtest::Session&)> out;
        int status;
    };
    const std::vector<Way> ways = {
        {"ESC", [](const termtest::Session& s) { s.keys("Escape"); }, 0},
        {"SIGTERM", [](const termtest::Session& s) { ::kill(s.program_pid(), SIGTERM); }, 128 + SIGTERM},
        {"Ctrl+C", [](const termtest::Session& s) { s.keys("C-c"); }, 128 + SIGINT},
        {"SIGHUP", [](const termtest::Session& s) { ::kill(s.program_pid(), SIGHUP); }, 128 + SIGHUP},
    };
    for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color"}) {
        for (const char* lang : {"C.UTF-8", "C"}) {
            for (const Way& way : ways) {
                SCOPED_TRACE(std::string(term) + " " + lang + " " + way.name);
                termtest::Options o;
                o.term = term;
                o.lang = o.lc_all = lang;
                o.sample_tree = false;
                o.tree = title_tree;
                termtest::Session s(o);
                const std::string before = host_title(s);
                const std::string c = s.tree().path("c");
                ASSERT_TRUE(wait_title(s, "DOS Directory Assistance - C:\\ = " + c)) << pane_title(s);
                s.keys("3");
                ASSERT_TRUE(wait_shown(s, kListHelp)) << s.plain();
                s.keys("Down");
                ASSERT_TRUE(wait_title(s, "DOS Directory Assistance - C:\\PROJEC~1 = " + c + "/Projects archive"))
                    << pane_title(s);
                s.keys("Escape");  // the list left for the typed prompts
                ASSERT_TRUE(wait_shown(s, "Enter Drive, Such As C:")) << s.plain();
                s.keys("Escape");  // back to the function code: the current directory again
                ASSERT_TRUE(wait_shown(s, kCodePrompt)) << s.plain();
                ASSERT_TRUE(wait_title(s, "DOS Directory Assistance - C:\\ = " + c)) << pane_title(s);
                way.out(s);
                EXPECT_EQ(s.wait_status(), "status=" + std::to_string(way.status) + "\n") << s.read("stderr");
                EXPECT_EQ(pane_title(s), before);
            }
        }
    }
}

// Ctrl+Z gives the terminal its own title back while the run is stopped;
// going on sets the program's again.
TEST(TerminalTitle, GivenBackWhileStoppedAndSetAgainAfter) {
    if (!tmux_there()) GTEST_SKIP() << "tmux is not installed";
    for (const char* term : {"xterm-256color", "tmux-256color"}) {
        SCOPED_TRACE(term);
        termtest::Options o;
        o.term = term;
        o.job_control = true;
        o.sample_tree = false;
        o.tree = title_tree;
        termtest::Session s(o);
        const std::string mine = "DOS Directory Assistance - C:\\ = " + s.tree().path("c");
        ASSERT_TRUE(wait_title(s, mine)) << pane_title(s);
        s.keys("C-z");
        ASSERT_TRUE(s.wait_for([&](const termtest::Pane&) { return s.exists("stopped"); })) << s.plain();
        EXPECT_TRUE(wait_title(s, host_title(s))) << pane_title(s);
        s.touch("continue");
        EXPECT_TRUE(wait_title(s, mine)) << pane_title(s);
        ASSERT_TRUE(wait_shown(s, kCodePrompt)) << s.plain();
        s.keys("Escape");
        EXPECT_EQ(s.wait_status(), "status=0\n") << s.read("stderr");
        EXPECT_EQ(pane_title(s), host_title(s));
    }
}

// A host name beyond ASCII: as itself in a UTF-8 locale, '?' in another;
// bytes that are not UTF-8 as '?' in either.
TEST(TerminalTitle, HostNamesTheLocaleCannotShowAsQuestionMarks) {
    if (!tmux_there()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* dir;
        const char* lang;
        const char* shown;
    };
    for (const Case& k : {Case{"\xc3\x9c" "bung lang", "C.UTF-8", "\xc3\x9c" "bung lang"},
                          Case{"\xc3\x9c" "bung lang", "C", "?bung lang"},
                          Case{"caf\xe9 latin", "C.UTF-8", "caf? latin"}, Case{"caf\xe9 latin", "C", "caf? latin"}}) {
        SCOPED_TRACE(std::string(k.lang) + " " + k.shown);
        termtest::Options o;
        o.lang = o.lc_all = k.lang;
        o.sample_tree = false;
        const std::string dir = k.dir;
        o.tree = [&](const dostest::Tree& t) { t.dir("c/" + dir); };
        termtest::Session s(o);
        ASSERT_TRUE(wait_shown(s, kCodePrompt)) << s.plain();
        s.keys("3");
        ASSERT_TRUE(wait_shown(s, kListHelp)) << s.plain();
        s.keys("Down");
        const std::string tail = " = " + s.tree().path("c") + "/" + k.shown;
        EXPECT_TRUE(s.wait_for([&](const termtest::Pane&) {
            const std::string t = pane_title(s);
            return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
        })) << pane_title(s);
        ASSERT_NO_FATAL_FAILURE(leave_list_and_end(s));
    }
}

// Terminal types without a title (the Linux console, a VT100) and
// DIRASSIST_TITLE=off: not one title sequence is written.
TEST(TerminalTitle, LeftAloneWhereTheTerminalHasNoneOrWhenOff) {
    if (!tmux_there()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* term;
        const char* env;
    };
    for (const Case& c : {Case{"linux", ""}, Case{"vt100", ""}, Case{"xterm-256color", "DIRASSIST_TITLE=off"},
                          Case{"tmux-256color", "DIRASSIST_TITLE=OFF"}}) {
        SCOPED_TRACE(std::string(c.term) + " " + c.env);
        termtest::Options o;
        o.term = c.term;
        o.env = std::string("DIRASSIST_DISPLAY=terminal ") + c.env;
        o.log_output = true;
        o.sample_tree = false;
        o.tree = title_tree;
        termtest::Session s(o);
        ASSERT_TRUE(wait_shown(s, kCodePrompt)) << s.plain();
        s.keys("3");
        ASSERT_TRUE(wait_shown(s, kListHelp)) << s.plain();
        s.keys("Down");
        ASSERT_NO_FATAL_FAILURE(leave_list_and_end(s));
        const std::string out = s.read("output");
        EXPECT_FALSE(out.empty());
        EXPECT_EQ(out.find("\033]2;"), std::string::npos);
        EXPECT_EQ(out.find("\033]0;"), std::string::npos);
        EXPECT_EQ(out.find("\033[22;0t"), std::string::npos);
        EXPECT_EQ(out.find("\033[23;0t"), std::string::npos);
    }
}

// ---- the window's title ------------------------------------------------------

testsupport::XServer* server() {
    static std::unique_ptr<testsupport::XServer> x = [] {
        std::string error;
        return testsupport::XServer::start(1024, 768, &error);
    }();
    return x.get();
}

std::string command_output(const std::string& command) {
    std::string out = termtest::run_output(command);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The program in its window on the test's own X server, started in <tree>/c.
class WindowRun {
public:
    WindowRun(const dostest::Tree& t, const std::string& title_setting) : t_(t) {
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const std::string& v : support::settings_to_clear()) ::unsetenv(v.c_str());
            ::setenv("DIRASSIST_DRIVE_C", t.path("c").c_str(), 1);
            ::setenv("DIRASSIST_DISPLAY", "window", 1);
            ::setenv("DIRASSIST_RECORD", t.path("rec").c_str(), 1);
            ::setenv("HOME", t.path("home").c_str(), 1);
            if (!title_setting.empty()) ::setenv("DIRASSIST_TITLE", title_setting.c_str(), 1);
            if (::chdir(t.path("c").c_str()) != 0) ::_exit(126);
            const int null = ::open("/dev/null", O_WRONLY);
            const int err = ::open(t.path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(null, 1);
            ::dup2(err >= 0 ? err : null, 2);
            ::execl(DIRASSIST_BINARY, DIRASSIST_BINARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        window_ = command_output("xdotool search --sync --onlyvisible --name '^DOS Directory Assistance' 2>/dev/null | head -1");
        testsupport::xdotool("windowfocus --sync " + window_);
    }
    ~WindowRun() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool found() const { return !window_.empty(); }
    std::string title() const { return command_output("xdotool getwindowname " + window_ + " 2>/dev/null"); }
    bool wait_title(const std::string& want) const {
        return testsupport::until([&] { return title() == want; });
    }
    // Waits until the recording holds `text` at a line's end: the program has
    // read that input.
    bool wait_read(const std::string& text) const {
        return testsupport::until(
            [&] { return t_.exists("rec") && t_.read("rec").find(text + "\n") != std::string::npos; });
    }
    bool key(const std::string& k) const { return testsupport::xdotool("key " + k); }
    int wait_end() {
        int st = 0;
        if (!testsupport::until([&] { return ::waitpid(pid_, &st, WNOHANG) == pid_; })) return -2;
        ended_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

private:
    const dostest::Tree& t_;
    pid_t pid_ = -1;
    std::string window_;
    bool ended_ = false;
};

// The window on a virtual X server of the test's own, over the title tree.
class WindowTitle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server()) GTEST_SKIP() << "no virtual X server of the test's own could be started";
        ::setenv("DISPLAY", server()->display().c_str(), 1);
        title_tree(t);
        t.dir("home");
    }
    dostest::Tree t;
};

TEST_F(WindowTitle, FollowsTheDirectoryOnScreen) {
    WindowRun w(t, "");
    ASSERT_TRUE(w.found()) << t.read("stderr");
    const std::string c = t.path("c");
    EXPECT_TRUE(w.wait_title("DOS Directory Assistance - C:\\ = " + c)) << w.title();
    ASSERT_TRUE(w.key("3"));
    ASSERT_TRUE(w.wait_read("type 3"));
    ASSERT_TRUE(w.key("Down"));
    ASSERT_TRUE(w.wait_read("key DOWN"));
    EXPECT_TRUE(w.wait_title("DOS Directory Assistance - C:\\PROJEC~1 = " + c + "/Projects archive")) << w.title();
    ASSERT_TRUE(w.key("Escape"));  // the list: the typed prompts follow
    ASSERT_TRUE(w.wait_read("key ESC"));
    ASSERT_TRUE(w.key("Escape"));  // the drive prompt: back to the function code
    ASSERT_TRUE(w.wait_read("Enter Drive, Such As C:, PGDN or ESC \nexpect 18 4 C:\\PROJEC~1 \nkey ESC"));
    EXPECT_TRUE(w.wait_title("DOS Directory Assistance - C:\\ = " + c)) << w.title();
    ASSERT_TRUE(w.key("Escape"));
    EXPECT_EQ(w.wait_end(), 0) << t.read("stderr");
}

TEST_F(WindowTitle, OffKeepsTheProgramsName) {
    WindowRun w(t, "off");
    ASSERT_TRUE(w.found()) << t.read("stderr");
    // Once the program has read each key, what it answered was on the screen.
    ASSERT_TRUE(w.key("3"));
    ASSERT_TRUE(w.wait_read("type 3")) << t.read("rec");
    ASSERT_TRUE(w.key("Down"));
    ASSERT_TRUE(w.wait_read("key DOWN")) << t.read("rec");
    ASSERT_TRUE(w.key("Escape"));
    ASSERT_TRUE(w.wait_read("key ESC")) << t.read("rec");
    EXPECT_EQ(w.title(), "DOS Directory Assistance");
    ASSERT_TRUE(w.key("Escape"));
    ASSERT_TRUE(w.wait_read("Enter Drive, Such As C:, PGDN or ESC \nexpect 18 4 C:\\PROJEC~1 \nkey ESC")) << t.read("rec");
    EXPECT_EQ(w.title(), "DOS Directory Assistance");
    ASSERT_TRUE(w.key("Escape"));
    EXPECT_EQ(w.wait_end(), 0) << t.read("stderr");
}

}  // namespace
