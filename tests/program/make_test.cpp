// SPDX-License-Identifier: MIT
// "0=Make Directory" and "1=Make Sub Dir" end to end, headless, with keys and
// with the mouse: the prompts as drawn, and the directories on disk.
#include <gtest/gtest.h>

#include <string>

#include "program/run.h"

namespace {

using runtest::Outcome;
using runtest::Program;
using runtest::kCodePrompt;

// The numbers after expect are a row and a column, counted from 1. The prompts are centred on an
// 80-column row, so the column follows from the length: this text has 36 characters, (80 - 36) / 2
// = 22 columns stay free before it, and it starts in column 23. A reworded prompt needs its column
// worked out again.
const char* kDrivePrompt = "expect 12 23 Enter Drive, Such As C:, PGDN or ESC\n";
const char* kDirPrompt = "expect 12 27 Enter Directory, PGDN or ESC\n";
const char* kSubPrompt = "expect 12 28 Enter Sub Directory or ESC\n";
// With 33 characters before it, Y=Yes covers columns 52 to 56, and N=No covers 59 to 62. The mouse
// tests click inside these ranges, so a change to the text or its column moves their targets too.
const char* kQuestion = "expect 13 19 Directory Not Found - Create ?   Y=Yes  N=No\n";

TEST(MakeDirectory, WithKeysMakesTheDirectoryAndRescans) {
    // The empty entry sets no DIRASSIST_MOUSE at all; the same key script has to pass either way.
    for (const char* mouse : {"", "none"}) {
        SCOPED_TRACE(*mouse ? "no mouse" : "mouse");
        Program p;
        if (*mouse) p.env("DIRASSIST_MOUSE", mouse);
        const Outcome r = p.run(std::string(kCodePrompt) + "type 0\n" + kDrivePrompt +
                                "expect 3 77 0\n"
                                "key ENTER\n" +
                                kDirPrompt + "expect 5 30 C:\ntype work\nkey ENTER\n" +
                                kQuestion + "expect 12 37 C:\\WORK\ntype y\n" + kCodePrompt +
                                "expect 15 22 C:\\ \n"
                                "key ESC\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(p.tree().is_dir("c/WORK"));
    }
}

// Row 4, column 61 is the first character of the menu entry. Column 56 in the answer is the last
// letter of Yes, so the whole word takes the click, not just its Y.
TEST(MakeDirectory, WithTheMouseClickingTheMenuAndTheAnswer) {
    Program p;
    const Outcome r = p.run(std::string(kCodePrompt) +
                            "click 4 61\n" + kDrivePrompt +  // "0=Make Directory"
                            "key ENTER\n"
                            "type tools\nkey ENTER\n" +
                            kQuestion + "click 13 56\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(p.tree().is_dir("c/TOOLS"));
}

// The first No leads back to the directory prompt for another name, the second gives up and
// returns to the function code. One is given by key, the other by a click on the N in column 59.
TEST(MakeDirectory, AnsweringNoTwiceMakesNothing) {
    Program p;
    const Outcome r = p.run(std::string(kCodePrompt) + "type 0\nkey ENTER\n" +
                            "type one\nkey ENTER\n" + kQuestion + "type n\n" + kDirPrompt +
                            "type two\nkey ENTER\n" + kQuestion + "click 13 59\n" + kCodePrompt +
                            "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/ONE"));
    EXPECT_FALSE(p.tree().exists("c/TWO"));
}

TEST(MakeDirectory, EscStepsBackFromDirectoryToDriveToCodePrompt) {
    Program p;
    const Outcome r = p.run(std::string(kCodePrompt) + "type 0\nkey ENTER\n" + kDirPrompt +
                            "key ESC\n" + kDrivePrompt + "key ESC\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// APPS exists beforehand, so its name brings no question and becomes the current directory shown
// at the next prompt. Only the missing level below it is asked about, and a capital Y answers as
// well as a small one.
TEST(MakeSubDir, MakesTheLevelBelowTheDirectory) {
    Program p;
    p.tree().dir("c/APPS");
    const Outcome r = p.run(std::string(kCodePrompt) + "type 1\nkey ENTER\n" + kDirPrompt +
                            "type apps\nkey ENTER\n" + kSubPrompt + "expect 15 22 C:\\APPS \n" +
                            "type new\nkey ENTER\n" + kQuestion + "expect 12 35 C:\\APPS\\NEW\n" +
                            "type Y\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(p.tree().is_dir("c/APPS/NEW"));
}

// With function 1, PGDN at the drive prompt asks for neither directory nor sub directory and goes
// straight back to the function code. Function 0 differs, as the next test shows.
TEST(MakeSubDir, PgDnAtTheDrivePromptSkipsBothPrompts) {
    Program p;
    const Outcome r = p.run(std::string(kCodePrompt) + "type 1\nkey PGDN\n" + kCodePrompt +
                            "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// PGDN after a typed name also takes that name, as ENTER would: the create question follows it.
TEST(MakeDirectory, PgDnAtTheDrivePromptStillAsksForTheDirectory) {
    Program p;
    const Outcome r = p.run(std::string(kCodePrompt) + "type 0\nkey PGDN\n" + kDirPrompt +
                            "type keep\nkey PGDN\n" + kQuestion + "type y\n" + kCodePrompt +
                            "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(p.tree().is_dir("c/KEEP"));
}

// A changed drive brings the drive prompt a second time, now with D: in its field, and a further
// ENTER is needed to go on to the directory.
TEST(MakeDirectory, AnotherDriveIsScannedAndTheDrivePromptComesAgain) {
    Program p;
    const Outcome r = p.run(std::string(kCodePrompt) + "type 0\n" + kDrivePrompt +
                            "type d\nkey ENTER\n" + kDrivePrompt + "expect 5 30 D:\n" +
                            "key ENTER\n" + kDirPrompt + "type made\nkey ENTER\n" + kQuestion +
                            "type y\n" + kCodePrompt + "expect 15 22 C:\\ \n" + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(p.tree().is_dir("d/MADE"));
    // D: was only the place to work on: the run still ends on C:\, where it started.
    EXPECT_NE(r.report.find("drive C:\ndirectory C:\\\n"), std::string::npos) << r.report;
}

// Two answers of No leave NOTHERE unmade, yet function 1 then goes on to the sub directory prompt.
// Creating C:\NOTHERE\SUB must fail because its parent is missing, and the parent must not be made
// along the way. The four ESC keys at the end step back through sub directory, directory and drive
// to the function code, and then out.
TEST(MakeDirectory, MissingParentGivesTheFailureMessageAndAFreshEdit) {
    Program p;
    const Outcome r = p.run(std::string(kCodePrompt) + "type 1\nkey ENTER\n" +
                            "type nothere\nkey ENTER\n" + kQuestion + "type n\n" + kDirPrompt +
                            "type nothere\nkey ENTER\n" + kQuestion + "type n\n" + kSubPrompt +
                            "type sub\nkey ENTER\n" + kQuestion + "type y\n" +
                            "expect 13 21 Unable To Create Directory - Press A Key\n"
                            "key SPACE\n"
                            "expect 12 34 C:\\NOTHERE\\SUB\n"  // kept during the fresh edit
                            "key ESC\n" + kDirPrompt + "key ESC\n" + kDrivePrompt +
                            "key ESC\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/NOTHERE"));
}

TEST(MakeDirectory, AClickHeldOnTheMenuDoesNotAlsoAnswerTheDrivePrompt) {
    // The button stays down while the drive prompt puts the pointer on its
    // field (as the window does with the host pointer standing still): the
    // click chose the function and answers nothing else.
    Program p;
    // press takes pixels, not cells. With cells of 8 x 16, x 484 and y 56 fall in column 61, row
    // 4, the menu entry; x 236 and y 72 fall in column 30, row 5, the drive field.
    const Outcome r = p.run(std::string(kCodePrompt) +
                            "press 484 56 1\n"  // "0=Make Directory", held
                            "press 236 72 1\n"  // still held, on the drive field
                            "release\n" +
                            kDrivePrompt + "expect 3 77 0\n" + "key ESC\n" + kCodePrompt +
                            "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
