// SPDX-License-Identifier: MIT
// The shared libraries a part loads when it is first used (the window's SDL,
// the terminal's ncurses, libpng for shots): a headless run starts without
// any of them, and a part whose library cannot be loaded fails the way it
// fails for any other reason, naming the library.
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"
#include "support/tree.h"

namespace {

TEST(LoadedLibraries, NoneIsLinkedAtStart) {
    // What the dynamic linker maps when the program starts, as ldd lists it.
    const support::Result r = support::run({DIRASSIST_BINARY}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
    for (const char* lib : {"libSDL2", "libncurses", "libtinfo", "libpng"})
        EXPECT_EQ(r.out.find(lib), std::string::npos) << lib << " in\n" << r.out;
}

// The library found first on LD_LIBRARY_PATH is a file that is no library.
TEST(LoadedLibraries, OneThatCannotBeLoadedFailsItsPartWithAMessage) {
    struct Case {
        const char* soname;
        support::Env env;
        const char* expected;
    };
    const Case cases[] = {
        {"libpng16.so.16", {{"DIRASSIST_SCRIPT", "run.script"}}, "s.png: libpng cannot be loaded: "},
        // DISPLAY only has to be set: SDL is loaded before any server is asked.
        {"libSDL2-2.0.so.0",
         {{"DIRASSIST_DISPLAY", "window"}, {"DISPLAY", ":99"}},
         "no display server reachable to open the window (SDL cannot be loaded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        dostest::Tree t;
        t.file("libs/" + std::string(c.soname), "not a library\n");
        t.file("c/run.script", "shot s.png\nkey ESC\n");
        support::Env env = c.env;
        env["LD_LIBRARY_PATH"] = t.path("libs");
        const support::Result r = support::run({DIRASSIST_BINARY}, env, t.path("c"));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("file too short"), std::string::npos) << r.err;
        EXPECT_FALSE(t.exists("c/s.png"));
    }
}

}  // namespace
