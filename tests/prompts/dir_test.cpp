// SPDX-License-Identifier: MIT
// The directory prompt: changing into a typed directory, the question that
// offers to make a missing one (answered by key or by click), its count, the
// failure to make one, blank fields, ESC, and names that would not fit the
// path fields; the screen read back and the disk looked at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "prompts/prompts.h"

namespace {

using progtest::after_look;
using progtest::click_cell;
using progtest::Input;
using progtest::key;
using progtest::Session;
using progtest::type;
namespace keys = progtest::keys;

const char kMsg[] = "Enter Directory, PGDN or ESC";
const char kQuestion[] = "Directory Not Found - Create ?   Y=Yes  N=No";
const char kUnable[] = "Unable To Create Directory - Press A Key";
constexpr int kRow = 6, kCol = 30;

// Column where InpMes centres a text on the 80 columns.
int centred(const std::string& t) { return (80 - static_cast<int>(t.size())) / 2 + 1; }
bool shows(int row, const std::string& t) { return Session::text(row, centred(t), static_cast<int>(t.size())) == t; }
bool question_shown() { return Session::text(13, 19, 44) == kQuestion; }
bool prompt_shown() { return shows(12, kMsg); }

// A session with the working path as the drive prompt leaves it.
struct DirWork {
    Session session;
    int16_t result = 99;
    explicit DirWork(bool mouse) : session(mouse) {
        prompts::fresh_globals();
        std::strcpy(work_str, "C:");  // as the drive prompt leaves it
    }
    void run(char* field = search_dir) { InpDir(field, 12, 13, 49, 0, kRow, kCol, kMsg, &result); }
    const dostest::Tree& tree() { return session.tree(); }
    bool ended_as_fed() { return session.feed().drained(); }
};

struct DirPrompt : ::testing::Test, DirWork {
    DirPrompt() : DirWork(true) {}
};

TEST_F(DirPrompt, ChangesIntoATypedDirectoryAndShowsIt) {
    tree().dir("c/DOS");
    session.then(after_look([] { EXPECT_TRUE(prompt_shown()); }, type("dos\r")));
    run();
    EXPECT_TRUE(ended_as_fed());
    EXPECT_STREQ(work_str, "C:\\DOS");
    EXPECT_EQ(prompts::text_of(search_dir).substr(0, 3), "DOS");
    EXPECT_EQ(Session::text(kRow, kCol, 4), "DOS ");
    EXPECT_EQ(prompts::cwd(3), "C:\\DOS");
    EXPECT_STREQ(path_hold, "C:\\DOS");
    EXPECT_EQ(Session::text(15, 22, 7), "C:\\DOS ");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dir_change, 0);
    EXPECT_EQ(ilen, 30);
    EXPECT_EQ(ch, 13);
    EXPECT_EQ(search_dir[30], ' ');
    EXPECT_EQ(search_dir[50], 0);
    EXPECT_FALSE(prompt_shown());  // both message rows cleared on the way out
}

TEST_F(DirPrompt, PgDnEndsTheEditAndIsLeftInCh) {
    tree().dir("c/DOS");
    Input in = type("dos");
    in.keys.push_back(keys::PgDn);
    session.then(in);
    run();
    EXPECT_STREQ(work_str, "C:\\DOS");
    EXPECT_EQ(ch, 0x51);
}

// Y by key (either case, with and without a mouse) or by a click on either
// end of "Y=Yes": the directory is made and entered.
TEST(DirPromptYes, MakesTheDirectoryAndEntersIt) {
    struct Case {
        const char* name;
        bool mouse;
        Input answer;
    } cases[] = {
        {"key y", true, type("y")},
        {"key Y, no mouse", false, type("Y")},
        {"click column 52", true, click_cell(13, 52)},
        {"click column 56", true, click_cell(13, 56, 2)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirWork t(c.mouse);
        bool asked = false;
        t.session.then(type("work\r"))
            .then(after_look(
                [&] {
                    asked = question_shown() && shows(12, "C:\\WORK");
                    EXPECT_FALSE(t.tree().exists("c/WORK"));
                },
                c.answer));
        t.run();
        EXPECT_TRUE(t.ended_as_fed());
        EXPECT_TRUE(asked);
        EXPECT_TRUE(t.tree().is_dir("c/WORK"));
        EXPECT_EQ(dir_change, 1);
        EXPECT_EQ(t.result, 0);
        EXPECT_STREQ(work_str, "C:\\WORK");
        EXPECT_EQ(prompts::cwd(3), "C:\\WORK");
        EXPECT_EQ(Session::text(15, 22, 8), "C:\\WORK ");
        EXPECT_EQ(ilen, 30);
        EXPECT_FALSE(question_shown());
    }
}

TEST_F(DirPrompt, NoTwiceEndsThePromptWithNothingMade) {
    bool fresh_edit = false;
    session.then(type("one\r"))
        .then(type("n"))
        .then(after_look(
            [&] {
                fresh_edit = prompt_shown() && !question_shown() &&
                             Session::text(kRow, kCol, 3) == "   " && std::strcmp(work_str, "C:") == 0;
            },
            type("two\r")))
        .then(click_cell(13, 59));  // "N=No"
    run();
    EXPECT_TRUE(ended_as_fed());
    EXPECT_TRUE(fresh_edit);
    EXPECT_FALSE(tree().exists("c/ONE"));
    EXPECT_FALSE(tree().exists("c/TWO"));
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(work_str, "C:\\TWO");  // the name declined last stays
    EXPECT_EQ(dir_change, 0);
    EXPECT_EQ(ilen, 30);
    EXPECT_FALSE(question_shown());
}

// What counts as a question shown: every showing, also after a key or a
// click that is no answer; a click on another row is ignored and not counted.
TEST_F(DirPrompt, OnlyTheSecondQuestionLetsNEndThePrompt) {
    struct Case {
        const char* name;
        Input between;
        bool ends_at_first_n;
    } cases[] = {
        {"click between the answers", click_cell(13, 57), true},
        {"click left of Y=Yes", click_cell(13, 51), true},
        {"click right of N=No", click_cell(13, 63), true},
        {"another key", type("x"), true},
        {"ESC", key(keys::Esc), true},
        {"click on another row", click_cell(12, 52), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts::fresh_globals();
        std::strcpy(work_str, "C:");
        int shown_after = 0;
        session.then(type("one\r"))
            .then(c.between)
            .then(after_look([&] { shown_after = question_shown(); }, type("N")));
        if (!c.ends_at_first_n) session.then(type("two\r")).then(type("n"));
        run();
        EXPECT_TRUE(ended_as_fed());
        EXPECT_EQ(shown_after, 1);
        EXPECT_STREQ(work_str, c.ends_at_first_n ? "C:\\ONE" : "C:\\TWO");
        EXPECT_FALSE(tree().exists("c/ONE"));
        EXPECT_FALSE(tree().exists("c/TWO"));
    }
}

// Names the directory cannot be made for: the failure message under the
// full path, then a fresh edit of an empty field with the messages kept.
TEST_F(DirPrompt, AFailedMakeIsReportedAndTheNameEditedAfresh) {
    tree().file("c/FILE.TXT", "keep me");
    struct Case {
        const char* name;
        const char* work;  // working path before the prompt
        const char* typed;
        const char* full;  // the path shown above the message
    } cases[] = {
        {"missing parent", "C:\\GONE", "sub", "C:\\GONE\\SUB"},
        {"name of a file", "C:", "file.txt", "C:\\FILE.TXT"},
        {"reserved character +", "C:", "a+b", "C:\\A+B"},
        {"reserved character <", "C:", "<", "C:\\<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts::fresh_globals();
        std::strcpy(work_str, c.work);
        bool failed_shown = false, fresh_edit = false;
        session.then(type(std::string(c.typed) + "\r"))
            .then(type("y"))
            .then(after_look([&] { failed_shown = shows(13, kUnable) && shows(12, c.full); },
                             type(" ")))
            .then(after_look(
                [&] {
                    fresh_edit = prompts::blank_field(search_dir, PATH_LEN) &&
                                 Session::text(kRow, kCol, 8) == prompts::blanks(8) &&
                                 shows(13, kUnable) && std::strcmp(work_str, c.work) == 0;
                },
                key(keys::Esc)));
        run();
        EXPECT_TRUE(ended_as_fed());
        EXPECT_TRUE(failed_shown);
        EXPECT_TRUE(fresh_edit);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(dir_change, 0);
        EXPECT_EQ(ilen, 0);
        EXPECT_STREQ(work_str, "C:");  // ESC: back to the drive
    }
    EXPECT_EQ(tree().read("c/FILE.TXT"), "keep me");
    for (const auto& e : std::filesystem::directory_iterator(tree().path("c")))
        EXPECT_EQ(e.path().filename(), "FILE.TXT") << "made: " << e.path();
}

TEST_F(DirPrompt, ANameLongerThanEightThreeIsMadeAsDosCutsIt) {
    session.then(type("longname12\r")).then(type("y"));
    run();
    EXPECT_TRUE(ended_as_fed());
    EXPECT_TRUE(tree().is_dir("c/LONGNAME"));
    EXPECT_STREQ(path_hold, "C:\\LONGNAME");
    EXPECT_EQ(Session::text(15, 22, 12), "C:\\LONGNAME ");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dir_change, 1);
}

TEST_F(DirPrompt, ADriveWhoseDirectoryVanishedCannotBeEnteredOrMadeIn) {
    std::strcpy(work_str, "D:");
    drive_no = 4;
    session
        .then(after_look([&] { std::filesystem::remove_all(tree().path("d")); }, type("x\r")))
        .then(type("y"))
        .then(after_look([] { EXPECT_TRUE(shows(13, kUnable)); }, type(" ")))
        .then(key(keys::Esc));
    run();
    EXPECT_TRUE(ended_as_fed());
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(work_str, "D:");
    EXPECT_FALSE(tree().exists("d"));
}

// A blank field typed as a blank, or Enter on the field as it arrives
// empty: both accept a blank field, neither is ESC.
const char* const kBlankAnswers[] = {" \r", "\r"};

TEST(DirPromptBlank, WithOnlyTheDriveGoesToTheRoot) {
    for (const char* keys : kBlankAnswers) {
        SCOPED_TRACE(keys[0] == ' ' ? "blank typed" : "Enter alone");
        DirWork w(true);
        w.tree().dir("c/DOS");
        ASSERT_EQ(pc::chdir("C:\\DOS"), 0);
        w.session.then(type(keys));
        w.run();
        EXPECT_TRUE(w.ended_as_fed());
        EXPECT_STREQ(work_str, "C:\\");
        EXPECT_EQ(prompts::cwd(3), "C:\\");
        EXPECT_STREQ(path_hold, "C:\\");
        EXPECT_EQ(Session::text(15, 22, 4), "C:\\ ");
        EXPECT_EQ(w.result, 0);
        EXPECT_EQ(l, 1);
        int16_t blank = 0;
        StrBlankCheck(search_dir, PATH_LEN, &blank);
        EXPECT_EQ(blank, 1) << "the field reads as blank afterwards";
    }
}

TEST(DirPromptBlank, SubDirectoryFieldChangesNothing) {
    for (const char* keys : kBlankAnswers) {
        SCOPED_TRACE(keys[0] == ' ' ? "blank typed" : "Enter alone");
        DirWork w(true);
        w.tree().dir("c/DOS");
        ASSERT_EQ(pc::chdir("C:\\DOS"), 0);
        std::strcpy(work_str, "C:\\DOS");
        w.session.then(type(keys));
        w.run(sub_dir);
        EXPECT_TRUE(w.ended_as_fed());
        EXPECT_STREQ(work_str, "C:\\DOS");
        EXPECT_EQ(prompts::cwd(3), "C:\\DOS");
        EXPECT_EQ(w.result, 0);
        EXPECT_EQ(path_hold[0], 0);  // nothing shown
        EXPECT_EQ(l, 1);
    }
}

TEST_F(DirPrompt, BothButtonsAtTheQuestionAskItAgain) {
    // The pointer stands on "Y=Yes" when the question comes: both buttons
    // there are a cancel, not a yes.
    session.then(type("new\r"))
        .then(click_cell(13, 52, 3))
        .then(after_look([] { EXPECT_TRUE(question_shown()); }, type("n")));
    run();
    EXPECT_FALSE(tree().exists("c/NEW"));
    EXPECT_EQ(dir_change, 0);
}

TEST_F(DirPrompt, EscCutsTheWorkingPathBackToTheDriveAndErasesTheField) {
    std::strcpy(work_str, "C:\\DOS");
    progtest::set_field(sub_dir, "OLD", PATH_LEN);
    session.then(after_look([] { EXPECT_EQ(Session::text(kRow, kCol, 3), "OLD"); }, key(keys::Esc)));
    run(sub_dir);
    EXPECT_TRUE(ended_as_fed());
    EXPECT_STREQ(work_str, "C:");
    EXPECT_TRUE(prompts::blank_field(sub_dir, PATH_LEN));
    EXPECT_EQ(Session::text(kRow, kCol, 3), "   ");
    EXPECT_EQ(ilen, 0);
    EXPECT_EQ(result, 0);
}

// A name that would make the path longer than the 50 characters of a path
// field is refused without a question: the field is emptied and edited
// again; a name that just fits is entered.
TEST_F(DirPrompt, ANameBeyondTheFiftyCharactersIsRefusedAndEditedAgain) {
    const std::string deep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE";  // 47
    ASSERT_EQ(deep.size(), 47u);
    tree().dir("c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FF");
    std::strcpy(work_str, deep.c_str());
    int16_t refused_result = 0;
    bool refused_quietly = false;
    session.then(type("fff\r"))
        .then(after_look(
            [&] {
                refused_result = result;
                refused_quietly = !question_shown() && prompt_shown() && work_str == deep &&
                                  Session::text(kRow, kCol, 3) == "   " &&
                                  prompts::blank_field(sub_dir, PATH_LEN);
            },
            type("ff\r")));
    run(sub_dir);
    EXPECT_TRUE(ended_as_fed());
    EXPECT_TRUE(refused_quietly);
    EXPECT_EQ(refused_result, -1);
    EXPECT_EQ(std::strlen(work_str), 50u);
    EXPECT_EQ(std::string(work_str), deep + "\\FF");
    EXPECT_STREQ(path_hold, work_str);  // all 50 characters read back
    EXPECT_EQ(result, 0);
}

TEST_F(DirPrompt, AFullFieldOfThirtyCharactersIsRefusedOnADeepPath) {
    std::strcpy(work_str, "C:\\ABCDEFGH\\ABCDEFGH");  // 20 + 1 + 30 = 51
    session.then(type(std::string(30, 'x'))).then(key(keys::Esc));
    run(sub_dir);
    EXPECT_TRUE(ended_as_fed());
    EXPECT_STREQ(work_str, "C:");
    EXPECT_FALSE(question_shown());
}

}  // namespace
