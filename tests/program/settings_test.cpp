// SPDX-License-Identifier: MIT
// Where the colour file is looked for: the start directory first, then the
// user's settings directory ($XDG_CONFIG_HOME/dirassist, else
// ~/.config/dirassist). Which file was read shows in the mode it set: a file
// that names mode 16 (640 x 350) makes a smaller screen dump than mode 18.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "program/run.h"

namespace {

using runtest::Outcome;
using runtest::Program;

std::string colour_file(const char* mode) {
    std::string cfg(512, ' ');
    cfg.replace(12, 2, mode);
    for (int k = 0; k < 16; ++k) cfg.replace(14 + 8 * k, 8, "       0");
    cfg.replace(14 + 8 * 14, 8, "   16128");
    return cfg;
}

const long kMode16Bytes = 640L * 350, kMode18Bytes = 640L * 480;

long dump_size(const Program& p) {
    struct stat st;
    return ::stat(p.tree().path("screen.raw").c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(Settings, ColourFileIsTakenFromTheStartDirectoryElseTheUsersSettingsDirectory) {
    struct Case {
        const char* what;
        const char* start_file;   // in the start directory, "" for none
        const char* settings;     // "xdg", "home" (~/.config) or "" for none
        const char* xdg_value;    // XDG_CONFIG_HOME, "" to leave it unset
        long dump;
    } cases[] = {
        {"no colour file anywhere", "", "", "", kMode18Bytes},
        {"XDG_CONFIG_HOME/dirassist", "", "xdg", "xdg", kMode16Bytes},
        {"~/.config/dirassist when XDG_CONFIG_HOME is unset", "", "home", "", kMode16Bytes},
        {"a relative XDG_CONFIG_HOME is not taken", "", "xdg", "relative", kMode18Bytes},
        {"the start directory's file wins", "qvcfig.cfg", "xdg", "xdg", kMode18Bytes},
        {"its second name wins too", "qvmcfig.cfg", "xdg", "xdg", kMode18Bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        const std::string xdg = p.tree().path("xdg");
        if (*c.start_file) p.tree().file(std::string("c/") + c.start_file, colour_file("18"));
        if (std::string(c.settings) == "xdg") p.tree().file("xdg/dirassist/qvcfig.cfg", colour_file("16"));
        if (std::string(c.settings) == "home") p.tree().file("home/.config/dirassist/qvcfig.cfg", colour_file("16"));
        if (std::string(c.xdg_value) == "xdg") p.env("XDG_CONFIG_HOME", xdg);
        if (std::string(c.xdg_value) == "relative") {
            // Relative to the start directory it would find a file.
            p.tree().file("c/relative/dirassist/qvcfig.cfg", colour_file("16"));
            p.env("XDG_CONFIG_HOME", "relative");
        }
        const Outcome r = p.run("pixels " + p.tree().path("screen.raw") + "\nkey ESC\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dump_size(p), c.dump);
    }
}

TEST(Settings, ASymlinkedColourFileInTheSettingsDirectoryIsFollowed) {
    Program p;
    p.tree().file("dotfiles/qvcfig.cfg", colour_file("16"));
    p.tree().link(p.tree().path("dotfiles/qvcfig.cfg"), "xdg/dirassist/qvcfig.cfg");
    p.env("XDG_CONFIG_HOME", p.tree().path("xdg"));
    const Outcome r = p.run("pixels " + p.tree().path("screen.raw") + "\nkey ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dump_size(p), kMode16Bytes);
}

}  // namespace

namespace {

// The screen is laid out for 640 x 480; a run shown in another graphics mode
// (an adapter without that mode, or the colour file's mode field) is drawn
// as it is, and says so on the standard error once at its end.
TEST(FallbackModes, ARunInAnotherModeSaysTheScreenDoesNotFit) {
    const struct {
        const char* adapter;
        const char* says;  // nullptr: nothing
    } cases[] = {
        {"vga", nullptr},
        {"ega", "dirassist: the screen was shown in video mode 16 (640 x 350); it is laid out for 640 x 480"},
        {"cga", "dirassist: the screen was shown in video mode 4 (320 x 200); it is laid out for 640 x 480"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.adapter);
        runtest::Program p;
        p.env("DIRASSIST_ADAPTER", k.adapter);
        const runtest::Outcome r = p.run("key ESC\n");
        EXPECT_EQ(r.status, 0) << r.err;
        if (k.says) {
            EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err.find("video mode"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
