// SPDX-License-Identifier: MIT
// Drive mapping from the environment: C: is the start directory unless
// DIRASSIST_DRIVE_C says otherwise; other letters exist only when mapped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "support/tree.h"

using namespace pc::dos;

TEST(Config, DrivesFromEnvironment) {
    dostest::Tree t;
    t.dir("start");
    t.dir("usb");
    struct Case {
        const char* c;  // DIRASSIST_DRIVE_C (nullptr: not set)
        const char* d;  // DIRASSIST_DRIVE_D
        const char* want_c;  // expected host dir of C: below the tree ("" unmapped)
        const char* want_d;
    } cases[] = {
        {nullptr, nullptr, "start", ""},
        {nullptr, "usb", "start", "usb"},
        {"usb", nullptr, "usb", ""},
        {"", "usb", "", "usb"},
    };
    char old[4096];
    ASSERT_TRUE(::getcwd(old, sizeof old));
    ASSERT_EQ(::chdir(t.path("start").c_str()), 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("C=") + (k.c ? k.c : "(unset)") + " D=" + (k.d ? k.d : "(unset)"));
        auto set = [&](const char* var, const char* v) {
            if (!v) ::unsetenv(var);
            else ::setenv(var, *v ? t.path(v).c_str() : "", 1);
        };
        set("DIRASSIST_DRIVE_C", k.c);
        set("DIRASSIST_DRIVE_D", k.d);
        Config cfg = config_from_environment();
        EXPECT_EQ(cfg.drives[2], *k.want_c ? t.path(k.want_c) : "");
        EXPECT_EQ(cfg.drives[3], *k.want_d ? t.path(k.want_d) : "");
        for (int i = 0; i < kDrives; ++i) {
            if (i == 2 || i == 3) continue;
            EXPECT_EQ(cfg.drives[i], "") << char('A' + i);
        }
    }
    ::unsetenv("DIRASSIST_DRIVE_C");
    ::unsetenv("DIRASSIST_DRIVE_D");
    ASSERT_EQ(::chdir(old), 0);
}
