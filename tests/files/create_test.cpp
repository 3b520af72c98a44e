// SPDX-License-Identifier: MIT
// File creation: a new name, the overwrite question answered no and yes, a
// file that cannot be replaced, and handles over many creations.
#include <gtest/gtest.h>

#include <string>

#include "files/files.h"

namespace {

using progtest::Input;
using progtest::Session;
using progtest::after_look;
using progtest::type;

const char kQuestion[] = "File Already Exists - Overwrite ?\u25CBy or n";  // the TAB glyph

void set_path(const std::string& p) { std::snprintf(work_str, WORK_BUF, "%s", p.c_str()); }

unsigned dos_attr(const char* path) {
    unsigned a = 0xFF;
    EXPECT_EQ(pc::_dos_getfileattr(path, &a), 0u) << path;
    return a;
}

TEST(FileCreate, MakesANewEmptyFileAndWaitsForAKey) {
    Session s;
    pc::_settextposition(25, 10);
    WrtStrVarLen("ZZZZ", htclr, page, 3);  // the lower box is erased first
    set_path("C:\\NEW.TXT");
    std::string created, path, press, before;
    s.then(after_look(
        [&] {
            created = Session::text(18, 35, 12);
            path = Session::text(19, 35, 10);
            press = Session::text(23, 31, 19);  // centred: (80 - 19) / 2 + 1
            before = Session::text(25, 10, 4);
        },
        progtest::key(progtest::keys::F1)));  // both codes of an extended key
    FileCreate();
    EXPECT_EQ(created, "File Created");
    EXPECT_EQ(path, "C:\\NEW.TXT");
    EXPECT_EQ(press, "Press A Key . . . .");
    EXPECT_EQ(before, "    ");
    EXPECT_TRUE(s.feed().drained());
    EXPECT_EQ(s.feed().waits(), 1);
    ASSERT_TRUE(s.tree().exists("c/NEW.TXT"));
    EXPECT_EQ(s.tree().size("c/NEW.TXT"), 0);
    EXPECT_EQ(dos_attr("C:\\NEW.TXT") & 0x07u, 0u);  // not read-only, hidden or system
    s.then(type("q"));
    EXPECT_EQ(pc::getch(), 'q');  // nothing of the key left over
}

TEST(FileCreate, AsksBeforeReplacingAnExistingFile) {
    struct Case {
        Input answer;
        bool replaced;
    };
    const Case cases[] = {
        {type("n"), false}, {type("N"), false}, {type("y"), true}, {type("Y"), true},
        {type("x"), true},  {progtest::key(progtest::keys::F1), true},  // any other key
        {progtest::key(progtest::keys::Esc), false},  // ESC empties nothing
    };
    for (const Case& c : cases) {
        Session s;
        s.tree().file("c/DATA/OLD.TXT", "keep me");
        set_path("C:\\DATA\\OLD.TXT");
        std::string question;
        bool highlighted = false;
        s.then(after_look(
            [&] {
                question = Session::text(18, 21, 40);
                highlighted = filetest::cell_has_colour(18, 21, htclr);
            },
            c.answer));
        if (c.replaced) s.then(type("k"));  // the key after "File Created"
        FileCreate();
        SCOPED_TRACE(c.replaced ? "yes" : "no");
        EXPECT_EQ(question, kQuestion);
        EXPECT_TRUE(highlighted);
        EXPECT_TRUE(s.feed().drained());
        EXPECT_EQ(s.feed().waits(), c.replaced ? 2 : 1);
        EXPECT_EQ(s.tree().read("c/DATA/OLD.TXT"), c.replaced ? "" : "keep me");
        if (c.replaced) {
            // The question is gone before the result stands where it stood.
            EXPECT_EQ(Session::text(18, 21, 40), std::string(14, ' ') + "File Created" +
                                                     std::string(14, ' '));
            EXPECT_EQ(Session::text(19, 35, 15), "C:\\DATA\\OLD.TXT");
        } else {
            // Ends at once: the question stays, nothing else is shown.
            EXPECT_EQ(Session::text(18, 21, 40), kQuestion);
            EXPECT_EQ(Session::text(19, 21, 40), std::string(40, ' '));
            EXPECT_EQ(Session::text(23, 31, 19), std::string(19, ' '));
        }
    }
}

TEST(FileCreate, ReportsAFileItCannotReplaceAndWaitsForAKey) {
    Session s;
    s.tree().file("c/RO.TXT", "contents");
    s.tree().chmod("c/RO.TXT", 0444);
    // A read-only file (the question, then the failure), and a path whose
    // directory is missing: create-new fails with another error than "file
    // exists", so the failure comes at once, without a question.
    struct Case {
        const char* path;
        bool asked;
    } cases[] = {{"C:\\RO.TXT", true}, {"C:\\NOWHERE\\A.TXT", false}};
    for (const auto& k : cases) {
        const char* p = k.path;
        SCOPED_TRACE(p);
        set_path(p);
        const int waits = s.feed().waits();
        std::string shown, path_shown, press;
        if (k.asked) s.then(type("y"));
        // The failure stays until a key: the caller clears the box next.
        s.then(after_look(
            [&] {
                shown = Session::text(18, 33, 15);
                path_shown = Session::text(19, 33, static_cast<int>(std::strlen(p)));
                press = Session::text(23, 31, 19);
            },
            type(" ")));
        FileCreate();
        EXPECT_EQ(shown, "Couldn't Create");
        EXPECT_EQ(path_shown, p);
        EXPECT_EQ(press, "Press A Key . . . .");
        EXPECT_EQ(s.feed().waits(), waits + (k.asked ? 2 : 1));
        EXPECT_TRUE(s.feed().drained());
    }
    EXPECT_EQ(s.tree().read("c/RO.TXT"), "contents");
    EXPECT_FALSE(s.tree().exists("c/NOWHERE"));
}

TEST(FileCreate, LeavesNoHandleOpen) {
    Session s;
    const int open_before = pc::dos::machine().open_handles();
    // Thirty new files, then the same thirty again, replaced: more than the
    // 20 entries of the DOS handle table.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 30; ++i) {
            set_path("C:\\F" + std::to_string(i) + ".TXT");
            if (round == 1) s.then(type("y"));
            s.then(type(" "));
            FileCreate();
        }
    }
    // And answered no, and failed.
    s.tree().chmod("c/F0.TXT", 0444);
    for (const char* answer : {"n", "y"}) {
        set_path("C:\\F0.TXT");
        s.then(type(answer));
        if (answer[0] == 'y') s.then(type(" "));  // the key after "Couldn't Create"
        FileCreate();
    }
    EXPECT_TRUE(s.feed().drained());
    EXPECT_EQ(pc::dos::machine().open_handles(), open_before);
    const int h = pc::open("C:\\F29.TXT", pc::OF_RDWR);
    EXPECT_GE(h, 0);
    if (h >= 0) pc::close(h);
    EXPECT_EQ(s.tree().size("c/F29.TXT"), 0);
}

}  // namespace
