// SPDX-License-Identifier: MIT
// The program from start to ESC, headless: the main screen as drawn, the
// function-code prompt, the way out, and the start-up failures.
#include <gtest/gtest.h>

#include <string>

#include "program/run.h"

namespace {

using runtest::Outcome;
using runtest::Program;

// The function-code prompt comes last on purpose: once it has been seen, the program is waiting
// for a code, and a script can go on with its keys right after this block.
const char* kMainScreen =
    "expect 3 29 DOS Directory Assistance\n"
    "expect 3 61 Function Code\n"
    "expect 4 61 0=Make Directory\n"
    "expect 5 4 Drive Designation:\n"
    "expect 8 61 4=Remove Sub Dir\n"
    "expect 12 61 8=File Rename\n"
    "expect 15 3 Current Directory:\n"
    "expect 15 61 Files Found:\n"
    "expect 12 21 Enter Function Code or ESC To Terminate\n";

// Starts two levels down on D: to show that drive and directory are taken from the host directory
// the program is started in. The drive field at row 5, column 30 is still blank then, as no
// function has asked for a drive.
TEST(Shell, StartsOnTheMainScreenAndLeavesCleanlyWithEsc) {
    for (const char* mouse : {"", "none"}) {
        SCOPED_TRACE(*mouse ? "no mouse" : "mouse");
        Program p;
        p.tree().dir("d/A/B");
        if (*mouse) p.env("DIRASSIST_MOUSE", mouse);
        const Outcome r = p.run(std::string(kMainScreen) +
                                    "expect 15 22 D:\\A\\B   \n"
                                    "expect 5 30   \n"
                                    "key ESC\n",
                                "d/A/B");
        EXPECT_EQ(r.status, 0) << r.err;
        // Mode 3 in the report means that the text mode is back, and the directory is the one the
        // run began with.
        EXPECT_NE(r.report.find("drive D:\ndirectory D:\\A\\B\nmode 3\n"), std::string::npos)
            << r.report;
        EXPECT_TRUE(r.screen_blank()) << r.report;
    }
}

// The keys include both neighbours of the valid range: '/' is 0x2F, one below '0', and '9' is one
// above '8'. After each, the code field at row 3, column 77 must be blank again.
TEST(Shell, CodesOutsideZeroToEightBringThePromptBackWithFieldsErased) {
    for (const char* mouse : {"", "none"}) {
        SCOPED_TRACE(*mouse ? "no mouse" : "mouse");
        Program p;
        if (*mouse) p.env("DIRASSIST_MOUSE", mouse);
        std::string script = kMainScreen;
        // '9', a letter, punctuation, Enter on the blank code, a byte above
        // 0x7F (below '0' as a signed byte) and F1 (0x3B, ';').
        for (const char* k : {"type 9", "type x", "type /", "key ENTER", "key CODE 0xB9", "key F1"}) {
            script += std::string(k) + "\n";
            script += "expect 12 21 Enter Function Code or ESC To Terminate\n";
            script += "expect 3 77  \n";
        }
        script += "key ESC\n";
        const Outcome r = p.run(script);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// Without a usable graphics mode the program gives up with status 1 and writes the reason to the
// standard error, where the test looks for it.
TEST(Shell, NoColourGraphicsModeEndsWithTheMessageAndStatusOne) {
    Program p;
    p.env("DIRASSIST_ADAPTER", "none");
    const Outcome r = p.run("key ESC\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No Medium Resolution Color Support"), std::string::npos) << r.err;
}

TEST(Shell, AnEgaFallsBackToItsBestMode) {
    Program p;
    p.env("DIRASSIST_ADAPTER", "ega");
    const Outcome r = p.run("expect 3 29 DOS Directory Assistance\nkey ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// 511 bytes is one short of what is needed. The message names qvcfig.cfg whichever of the two
// files was read.
TEST(Shell, ColourFileShorterThan512BytesIsAReadError) {
    for (const char* name : {"qvcfig.cfg", "qvmcfig.cfg"}) {
        Program p;
        p.tree().file(std::string("c/") + name, std::string(511, ' '));
        const Outcome r = p.run("key ESC\n");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find("Read Error qvcfig.cfg: "), std::string::npos) << r.err;
    }
}

TEST(Shell, ColourFileModeIsUsedAndThePaletteResetOnTheWayOut) {
    Program p;
    // Longer than the 512 bytes needed, which must not count as an error.
    std::string cfg(600, ' ');
    // The mode is two digits at offset 12. The colours follow from offset 14 in fields of 8
    // characters, so index 14 starts at 14 + 8 * 14 = 126. Its value 16128 is 63 * 256, which puts
    // the 63 in the second byte, the green one.
    cfg.replace(12, 2, "18");
    cfg.replace(14 + 8 * 14, 8, "   16128");  // index 14 (tclr): green 63 -> bright green
    p.tree().file("c/qvcfig.cfg", cfg);
    const Outcome r = p.run(std::string(kMainScreen) + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.report.find("mode 3\n"), std::string::npos);
    EXPECT_TRUE(r.screen_blank());
}

TEST(Shell, StartDirectoryTooLongForItsFieldStillRuns) {
    // C:\ plus six 8-character levels: 56 characters, more than the 50 a
    // path field holds. The program works from the drive's root instead.
    Program p;
    const std::string deep = "c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
    p.tree().dir(deep);
    const Outcome r = p.run(std::string(kMainScreen) +
                                "expect 15 22 C:\\ \n"
                                "type 0\nkey ENTER\ntype x\nkey ENTER\ntype y\n"
                                "expect 12 21 Enter Function Code or ESC To Terminate\n"
                                "key ESC\n",
                            deep);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(p.tree().is_dir("c/X"));
}

}  // namespace
