// SPDX-License-Identifier: MIT
// The colour configuration file: the mode and the 16 colours read from their
// fixed positions, the fallback name, and the short-file error.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/program.h"

namespace {

using progtest::Session;

// A 512-byte file (or `size`) with the mode text at positions 13-14 and the
// given colour fields (8 characters each) from position 15 on.
std::string config(const std::string& mode, const std::vector<std::string>& colours = {},
                   std::size_t size = 512) {
    std::string f(size, ' ');
    f.replace(0, 12, "colours of a");
    f.replace(12, 2, mode);
    for (std::size_t k = 0; k < colours.size(); ++k) f.replace(14 + 8 * k, 8, colours[k]);
    return f;
}

uint32_t shown(int index) { return pc::video::adapter().rgb()[pc::video::adapter().palette_register(index)]; }

TEST(ColourFile, ModeAndColoursComeFromTheirPositions) {
    struct Case {
        const char* name;
        std::string content;
        int mode;        // the mode in force afterwards
        bool from_file;  // GetVideoMode reports a mode set from the file
    };
    const Case cases[] = {
        {"qvcfig.cfg", config("18", {"       0", "      63"}), 18, true},
        {"qvcfig.cfg", config(" 4"), 4, true},
        {"qvmcfig.cfg", config("16", {"        ", "      63"}), 16, true},
        {"qvcfig.cfg", config("18", {"", "63      "}, 600), 18, true},
        {"qvcfig.cfg", config("xx"), 18, false},  // no digits: mode 0, which is refused
        {"qvcfig.cfg", config("99", {"99999999", "-1234567", "+0000063"}), 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 40));
        Session session;
        session.tree().file(std::string("c/") + c.name, c.content);
        const int16_t got = GetVideoMode();
        EXPECT_EQ(got != 0, c.from_file);
        EXPECT_EQ(pc::video::adapter().mode().number, c.mode);
    }
}

TEST(ColourFile, ColourValuesAreRemappedAsRead) {
    Session session;
    // Index 1 red 63; index 2 a field of blanks (black); index 3 seven digits
    // and a blank: 4144959 = 3F3F3F, white.
    session.tree().file("c/qvcfig.cfg", config("18", {"      42", "      63", "        ", "4144959 "}));
    ASSERT_NE(GetVideoMode(), 0);
    EXPECT_EQ(nc[0], 42);
    EXPECT_EQ(nc[1], 63);
    EXPECT_EQ(nc[2], 0);
    EXPECT_EQ(nc[3], 4144959);
    EXPECT_EQ(shown(1) & 0x00FFFF, 0u);
    EXPECT_GT(shown(1) >> 16, 0xF0u);
    EXPECT_EQ(shown(2), 0u);
    EXPECT_GT(shown(3) & 0xFF, 0xF0u);
    EXPECT_GT((shown(3) >> 8) & 0xFF, 0xF0u);
}

TEST(ColourFile, AnyContentIsTakenWithoutHarm) {
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i) {
        Session session;
        std::string bytes(512 + i * 7, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        session.tree().file("c/qvcfig.cfg", bytes);
        GetVideoMode();
        if (pc::video::adapter().mode().text) SetBestColorGraphicsMode();
        EXPECT_FALSE(pc::video::adapter().mode().text);
    }
}

TEST(ColourFile, NoFileChangesNothing) {
    Session session;
    const uint32_t before = shown(14);
    EXPECT_EQ(GetVideoMode(), 0);
    EXPECT_EQ(shown(14), before);
}

TEST(ColourFileDeathTest, ShortFileEndsWithTheReadErrorAndStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Session session;
            session.tree().file("c/qvmcfig.cfg", std::string(511, '1'));
            GetVideoMode();
        },
        testing::ExitedWithCode(1), "Read Error qvcfig.cfg: ");
}

TEST(VideoMode, BestModeIsTheFirstTheAdapterOffers) {
    struct Case {
        pc::video::AdapterKind kind;
        int16_t mode;
    };
    const Case cases[] = {
        {pc::video::AdapterKind::vga, 18},
        {pc::video::AdapterKind::ega, 16},
        {pc::video::AdapterKind::cga, 4},
        {pc::video::AdapterKind::none, 0},
    };
    for (const Case& c : cases) {
        Session session;
        pc::video::adapter() = pc::video::Adapter(c.kind);
        EXPECT_EQ(SetBestColorGraphicsMode(), c.mode);
    }
    pc::video::adapter() = pc::video::Adapter(pc::video::AdapterKind::vga);
}

}  // namespace
