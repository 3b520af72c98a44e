// SPDX-License-Identifier: MIT
// The script language: what each kind of line means, and the line number
// reported for each kind of mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/script.h"
#include "input/input.h"

namespace {

using pc::display::parse_script;
using pc::display::ScriptLine;
using K = ScriptLine::Kind;
namespace in = pc::input;

// Parses a text that must give exactly one line, with "/base" as the directory relative paths are
// resolved against. The checks are EXPECT because ASSERT cannot be used in a function that returns
// a value; a failed parse therefore goes on to return an empty ScriptLine instead of indexing an
// empty vector.
ScriptLine one(const std::string& text) {
    const auto p = parse_script(text, "/base");
    EXPECT_FALSE(p.error) << text << ": " << (p.error ? p.error->message : "");
    EXPECT_EQ(p.lines.size(), 1u) << text;
    return p.lines.empty() ? ScriptLine{} : p.lines[0];
}

// After "type" one space separates and the rest is typed as it stands, so "type  x " gives space,
// x, space. A # starts a comment only at the head of a line, and the two UTF-8 bytes of é become
// one keystroke, 0x82.
TEST(ScriptParse, KeyLinesGiveTheirKeystrokes) {
    const struct {
        const char* line;
        std::vector<in::KeyWord> keys;
        long repeat;
    } cases[] = {
        {"type Ab 1", {in::key_for_char('A'), in::key_for_char('b'), in::key_for_char(' '),
                       in::key_for_char('1')}, 1},
        {"type  x ", {in::key_for_char(' '), in::key_for_char('x'), in::key_for_char(' ')}, 1},
        {"type #", {in::key_for_char('#')}, 1},
        {"type \xC3\xA9", {in::key_for_char(0x82)}, 1},
        {"key ENTER", {in::key_word(in::scan::enter, 13)}, 1},
        {"key esc", {in::key_word(in::scan::esc, 27)}, 1},
        {"key BKSP 3", {in::key_word(in::scan::bksp, 8)}, 3},
        {"key SPACE", {in::key_word(in::scan::space, ' ')}, 1},
        {"key PGDN", {in::extended_key(0x51)}, 1},
        {"key F10", {in::extended_key(0x44)}, 1},
        {"key ALT-D", {in::extended_key(0x20)}, 1},
        {"key CTRL-Z", {in::key_word(0x2C, 26)}, 1},
        {"key CODE 0x41 2", {in::key_for_char('A')}, 2},
        {"key EXT 0x3b", {in::extended_key(0x3B)}, 1},
        {"  key TAB", {in::key_word(in::scan::tab, 9)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptLine l = one(c.line);
        EXPECT_EQ(l.kind, K::keys);
        EXPECT_EQ(l.keys, c.keys);
        // The count is kept beside the keys, not multiplied into them: "key BKSP 3" holds one
        // keystroke and a repeat of 3.
        EXPECT_EQ(l.repeat, c.repeat);
        EXPECT_TRUE(l.is_input());
    }
}

TEST(ScriptParse, PointerDumpAndCheckLines) {
    ScriptLine l = one("click 1 1");
    EXPECT_EQ(l.kind, K::click);
    // A click names row, then column, from 1, and lands in the middle of an 8 x 16 cell: column 80
    // gives 79 * 8 + 4 = 636, row 30 gives 29 * 16 + 8 = 472.
    EXPECT_EQ(l.x, 4);
    EXPECT_EQ(l.y, 8);
    EXPECT_EQ(l.buttons, in::kLeft);
    l = one("click 30 80 BOTH");
    EXPECT_EQ(l.x, 636);
    EXPECT_EQ(l.y, 472);
    EXPECT_EQ(l.buttons, in::kLeft | in::kRight);
    EXPECT_EQ(one("click 9 61 right").buttons, in::kRight);

    // Unlike click, press takes pixels from 0, x first, and a button mask; 639, 479 and 7 are the
    // largest values accepted.
    l = one("press 639 479 7");
    EXPECT_EQ(l.kind, K::press);
    EXPECT_EQ(l.x, 639);
    EXPECT_EQ(l.y, 479);
    EXPECT_EQ(l.buttons, 7);
    EXPECT_EQ(one("release").kind, K::release);

    l = one("screen out/screen 1.txt");
    EXPECT_EQ(l.kind, K::screen);
    // The path is the rest of the line, spaces included; an absolute one ignores the base, and a
    // trailing carriage return is dropped.
    EXPECT_EQ(l.path, "/base/out/screen 1.txt");
    EXPECT_FALSE(l.is_input());
    EXPECT_EQ(one("shot /tmp/a.png").path, "/tmp/a.png");
    EXPECT_EQ(one("pixels p.raw\r").path, "/base/p.raw");

    l = one("expect 2 29 DOS Directory Assistance");
    EXPECT_EQ(l.kind, K::expect);
    EXPECT_EQ(l.row, 2);
    EXPECT_EQ(l.col, 29);
    EXPECT_EQ(l.text, "DOS Directory Assistance");
    // Only the first space after the column separates; the others belong to the expected text,
    // trailing ones too.
    EXPECT_EQ(one("expect 3 1  a  ").text, " a  ");
    EXPECT_EQ(one("expect 12 13    ").text, "   ");  // an erased area
}

TEST(ScriptParse, CommentsAndBlankLinesAreSkippedButCounted) {
    const auto p = parse_script("# start\n\n   \n\t# indented\ntype a\r\n\nrelease\n", "/");
    ASSERT_FALSE(p.error);
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[0].number, 5);
    EXPECT_EQ(p.lines[1].number, 7);
}

TEST(ScriptParse, MalformedLineIsReportedWithItsNumber) {
    const char* bad[] = {
        "bogus",        "typex",          "type",           "type \xE2\x82\xAC",
        "key",          "key FOO",        "key F11",        "key ALT-1",
        "key ENTER 0",  "key ENTER x",    "key ENTER 2 3",  "key CODE",
        "key CODE 0x00", "key CODE 0x100", "key EXT 0xZZ",  "click 1",
        "click 0 1",    "click 31 1",     "click 1 81",     "click 1 1 MIDDLE",
        "click 1 1 LEFT x", "press 1 2",  "press 640 0 1",  "press 0 480 1",
        "press 0 0 8",  "press -1 0 1",   "release now",    "screen",
        "shot   ",      "expect 1 1",     "expect 1 1 ",    "expect 0 1 x",
        "expect 1 x y",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        const auto p = parse_script(std::string("# header\ntype ok\n") + line + "\ntype later\n", "/");
        ASSERT_TRUE(p.error.has_value());
        EXPECT_EQ(p.error->line, 3);
        EXPECT_FALSE(p.error->message.empty());
        // One mistake discards the whole script, even the valid "type ok" before it.
        EXPECT_TRUE(p.lines.empty());
    }
}

}  // namespace
