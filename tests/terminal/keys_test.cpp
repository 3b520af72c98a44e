// SPDX-License-Identifier: MIT
// The terminal's bytes decoded as whole sequences: the keys of each terminal
// type as the PC's keystrokes, unknown sequences dropped whole, ESC only
// alone, pasted text, mouse reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/terminal_keys.h"
#include "terminal/terminfo.h"

namespace {

namespace input = pc::input;
using input::extended_key;
using input::KeyWord;
using input::TerminalDecoder;
using input::TerminalEvent;
namespace scan = input::scan;
using termtest::capability;

constexpr KeyWord kEsc = input::key_word(scan::esc, 27);
constexpr KeyWord kEnter = input::key_word(scan::enter, 13);

// A decoder told of a terminal type's keys, as the terminal display tells it.
TerminalDecoder decoder_for(const std::string& term) {
    TerminalDecoder d;
    for (const auto& c : input::key_capabilities()) d.declare(capability(term, c.name), c.key, c.mods);
    return d;
}

// The keystrokes that bytes make, the escape delay passed after them.
std::vector<KeyWord> keys_of(TerminalDecoder& d, const std::string& bytes) {
    std::vector<KeyWord> out;
    d.feed(bytes);
    for (bool timed_out : {false, true})
        for (const TerminalEvent& e : d.take(timed_out))
            if (e.kind == TerminalEvent::Kind::key) out.push_back(e.key);
    return out;
}

const char* const kTerms[] = {"xterm-256color", "screen-256color", "tmux-256color", "linux", "vt100"};

// What each terminal type sends for its keys (its terminal database entry)
// gives the key's keystroke, and nothing is left over.
TEST(TerminalKeys, EachTerminalTypesOwnKeysGiveThePcKeystrokes) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        if (capability(term, "kcuu1").empty()) GTEST_SKIP() << "no terminal type " << term << " (ncurses-base)";
        TerminalDecoder d = decoder_for(term);
        int checked = 0;
        for (const auto& c : input::key_capabilities()) {
            const std::string seq = capability(term, c.name);
            if (seq.empty() || seq[0] != '\x1b') continue;
            SCOPED_TRACE(c.name);
            const auto want = input::pc_key(c.key, c.mods);
            const auto got = keys_of(d, seq);
            if (want) EXPECT_EQ(got, std::vector<KeyWord>{*want});
            else EXPECT_TRUE(got.empty());
            EXPECT_FALSE(d.pending());
            ++checked;
        }
        EXPECT_GE(checked, 4);
    }
}

// Sequences a terminal sends for keys its type does not declare: the PC's
// keystroke for the key when it has one, else nothing at all, whatever the
// terminal type. Before, they came as ESC and characters: in the erase
// list, ESC took every file and the next character answered the question.
TEST(TerminalKeys, UndeclaredSequencesGiveTheKeyOrNothing) {
    const struct {
        const char* what;
        std::string bytes;
        std::vector<KeyWord> keys;
    } cases[] = {
        {"Shift+Up", "\x1b[1;2A", {extended_key(scan::up)}},
        {"Shift+Down, SS3 form", "\x1bO2B", {extended_key(scan::down)}},
        {"Ctrl+Right", "\x1b[1;5C", {extended_key(0x74)}},
        {"Ctrl+Left", "\x1b[1;5D", {extended_key(0x73)}},
        {"Alt+Up", "\x1b[1;3A", {}},
        {"Alt+Up, ESC prefix", "\x1b\x1b[A", {}},
        {"Ctrl+Up", "\x1b[1;5A", {}},
        {"Shift+Home", "\x1b[1;2H", {extended_key(scan::home)}},
        {"Ctrl+End", "\x1b[1;5F", {extended_key(0x75)}},
        {"Ctrl+PgDn", "\x1b[6;5~", {extended_key(0x76)}},
        {"Ctrl+PgUp", "\x1b[5;5~", {extended_key(0x84)}},
        {"Shift+PgUp", "\x1b[5;2~", {extended_key(scan::pgup)}},
        {"Ctrl+Shift+PgDn", "\x1b[6;6~", {extended_key(0x76)}},
        {"Ctrl+Alt+Del", "\x1b[3;7~", {}},
        {"F1, CSI form", "\x1b[11~", {extended_key(0x3B)}},
        {"Shift+F1", "\x1b[1;2P", {extended_key(0x54)}},
        {"Shift+F5", "\x1b[15;2~", {extended_key(0x58)}},
        {"Ctrl+F10", "\x1b[21;5~", {extended_key(0x67)}},
        {"Alt+F4", "\x1b[1;3S", {extended_key(0x6B)}},
        {"F11", "\x1b[23~", {}},
        {"Shift+F12", "\x1b[24;2~", {}},
        {"F1, Linux console", "\x1b[[A", {extended_key(0x3B)}},
        {"keypad 5", "\x1b[E", {}},
        {"keypad 5, Linux console", "\x1b[G", {}},
        {"keypad 5, application mode", "\x1bOE", {}},
        {"keypad Enter, application mode", "\x1bOM", {kEnter}},
        {"keypad +, application mode", "\x1bOk", {input::key_for_char('+')}},
        {"unknown final", "\x1b[99x", {}},
        {"intermediate byte", "\x1b[1 q", {}},
        {"private reply", "\x1b[?62;22c", {}},
        {"focus in", "\x1b[I", {}},
        {"OSC up to BEL", "\x1b]11;rgb:0000/0000/0000\x07", {}},
        {"OSC up to ST", "\x1b]0;title\x1b\\", {}},
        {"DCS", "\x1bP1$r0m\x1b\\", {}},
        {"Ctrl+A, modifyOtherKeys", "\x1b[27;5;97~", {input::ctrl_key('a')}},
        {"Alt+X, CSI u", "\x1b[120;3u", {input::alt_key('x')}},
        {"rxvt Ctrl+PgDn", "\x1b[6^", {extended_key(0x76)}},
        {"truncated, then a letter", "\x1b[1;", {}},
        {"Alt+d", "\x1b" "d", {input::alt_key('d')}},
        {"Alt+1", "\x1b" "1", {}},
        {"sequence then text", "\x1b[1;2Bab", {extended_key(scan::down), input::key_for_char('a'), input::key_for_char('b')}},
    };
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        const TerminalDecoder fresh = decoder_for(term);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            TerminalDecoder d = fresh;
            EXPECT_EQ(keys_of(d, c.bytes), c.keys);
            EXPECT_FALSE(d.pending());
            // Whatever came before, the next key is itself.
            EXPECT_EQ(keys_of(d, "q"), std::vector<KeyWord>{input::key_for_char('q')});
        }
    }
}

// A sequence cut off by the escape delay is dropped; what is typed after it
// is typed. A sequence that arrives in pieces within the delay is one key.
TEST(TerminalKeys, SequencesInPiecesAndTheEscapeDelay) {
    TerminalDecoder d;
    d.feed("\x1b[1;");
    EXPECT_TRUE(d.take().empty());
    EXPECT_TRUE(d.pending());
    d.feed("5C");
    const auto e = d.take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].key, extended_key(0x74));

    d.feed("\x1b[1;");
    EXPECT_TRUE(d.take().empty());
    EXPECT_TRUE(d.take(true).empty()) << "cut off: dropped";
    EXPECT_EQ(keys_of(d, "x"), std::vector<KeyWord>{input::key_for_char('x')});

    // ESC alone only once the delay has passed, never as part of a sequence.
    d.feed("\x1b");
    EXPECT_TRUE(d.take().empty());
    const auto lone = d.take(true);
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].key, kEsc);
    EXPECT_EQ(keys_of(d, "\x1b\x1b"), (std::vector<KeyWord>{kEsc, kEsc}));
    // ESC and [ or O alone: Alt+[ is no key, Alt+O is.
    EXPECT_TRUE(keys_of(d, "\x1b[").empty());
    EXPECT_EQ(keys_of(d, "\x1bO"), std::vector<KeyWord>{input::alt_key('o')});
    // A UTF-8 character in two reads.
    d.feed("\xC3");
    EXPECT_TRUE(d.take().empty());
    EXPECT_EQ(keys_of(d, "\xA9"), std::vector<KeyWord>{input::key_for_char(0x82)});
}

TEST(TerminalKeys, ControlCharactersAndTextInCodePage437) {
    TerminalDecoder d;
    EXPECT_EQ(keys_of(d, "\r\t\x7f\x08\x01"),
              (std::vector<KeyWord>{kEnter, input::key_for_char(9), input::key_for_char(8), input::key_for_char(8),
                                    input::ctrl_key('a')}));
    EXPECT_EQ(keys_of(d, "caf\xC3\xA9"),
              (std::vector<KeyWord>{input::key_for_char('c'), input::key_for_char('a'), input::key_for_char('f'),
                                    input::key_for_char(0x82)}));
    // A character the code page lacks, a stray continuation byte, an
    // overlong form: nothing, and the next character is itself.
    EXPECT_EQ(keys_of(d, "\xE2\x82\xAC" "\x80" "\xC1\xA9" "z"), std::vector<KeyWord>{input::key_for_char('z')});
    // Ctrl+L redraws and is no key.
    d.feed("\x0c");
    const auto e = d.take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, TerminalEvent::Kind::redraw);
}

// Pasted text is typed key by key; controls in it other than Tab are
// dropped, so a pasted newline answers nothing; sequences in it act not.
TEST(TerminalKeys, BracketedPasteTypesTextOnly) {
    TerminalDecoder d;
    const auto keys = keys_of(d, "\x1b[200~a\tb\r\nc\x1b[A\x1b" "d\x03\x1b[201~\r");
    EXPECT_EQ(keys, (std::vector<KeyWord>{input::key_for_char('a'), input::key_for_char(9), input::key_for_char('b'),
                                          input::key_for_char('c'), kEnter}));
    EXPECT_FALSE(d.pasting());
    // A paste whose end never came ends at a lone ESC, which counts.
    EXPECT_EQ(keys_of(d, "\x1b[200~xy"),
              (std::vector<KeyWord>{input::key_for_char('x'), input::key_for_char('y')}));
    EXPECT_TRUE(d.pasting());
    EXPECT_EQ(keys_of(d, "\x1b"), std::vector<KeyWord>{kEsc});
    EXPECT_FALSE(d.pasting());
}

TEST(TerminalKeys, MouseReportsInBothForms) {
    TerminalDecoder d;
    d.feed("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;1;1M\x1b[<64;3;3M");
    auto e = d.take();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, TerminalEvent::Kind::mouse);
    EXPECT_EQ(e[0].col, 9);
    EXPECT_EQ(e[0].row, 4);
    EXPECT_TRUE(e[0].press);
    EXPECT_FALSE(e[1].press);
    EXPECT_EQ(e[2].button, 2);
    EXPECT_EQ(e[3].button, 64);
    // X10 form only where the terminal type reports that way: three raw
    // bytes after ESC [ M, which may be anything.
    d.feed("\x1b[M");
    EXPECT_TRUE(d.take().empty()) << "without X10 reports, ESC [ M is a sequence like any other: dropped";
    EXPECT_FALSE(d.pending());
    TerminalDecoder x;
    x.expect_x10_mouse(true);
    x.feed(std::string("\x1b[M") + char(32 + 3) + char(33 + 62) + char(33 + 10) + "\x1b[M");
    e = x.take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_FALSE(e[0].press);
    EXPECT_EQ(e[0].col, 62);
    EXPECT_EQ(e[0].row, 10);
    EXPECT_TRUE(x.pending()) << "the rest of the second report is on its way";
}

}  // namespace
