// SPDX-License-Identifier: MIT
// The field editor: its keys on the edge cases, what it leaves on the
// screen, the mouse on the first position, and a sweep of every key code
// against the bytes after the field and the work buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/program.h"

namespace {

using progtest::Input;
using progtest::Session;
using pc::input::KeyWord;
namespace keys = progtest::keys;

// Rows and columns count from 1, and a cell is 8 pixels wide and 16 high. A 30-position field
// drawn here covers columns 20 to 49.
constexpr int kRow = 10, kCol = 20;
// Neither the blank padding nor the closing zero uses this character, so a stray blank or zero
// past the field shows up as a changed byte.
constexpr char kCanary = '#';
// Must be greater than a field's width: the closing zero sits at index width, and the canaries
// need room after it.
constexpr int kRoom = 64;

// Keys written as text: plain characters stand for themselves, {Name} for a
// named key, {xHH} for the extended key of scan code HH.
std::vector<KeyWord> parse_keys(const std::string& s) {
    // Names start with a capital letter or are looked up after the test for a lower-case x, which
    // is reserved for scan codes. A new name must not begin with x.
    struct Named {
        const char* name;
        KeyWord key;
    };
    const Named named[] = {
        {"Enter", keys::Enter}, {"Esc", keys::Esc},     {"Tab", keys::Tab},
        {"Bksp", keys::Backspace}, {"Up", keys::Up},    {"PgUp", keys::PgUp},
        {"Down", keys::Down},   {"PgDn", keys::PgDn},   {"Home", keys::Home},
        {"End", keys::End},     {"Left", keys::Left},   {"Right", keys::Right},
        {"Ins", keys::Ins},     {"Del", keys::Del},     {"AltD", keys::AltD},
        {"F1", keys::F1},
    };
    std::vector<KeyWord> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '{') {
            // The cast keeps characters above 127 from turning into negative numbers where char is
            // signed.
            out.push_back(pc::input::key_for_char(static_cast<uint8_t>(s[i])));
            continue;
        }
        // An opening brace needs its closing one, so a brace cannot itself be typed through this
        // notation. Moving i to the closing brace lets the loop step resume on the character after
        // it.
        const std::size_t close = s.find('}', i);
        const std::string name = s.substr(i + 1, close - i - 1);
        i = close;
        if (name[0] == 'x') {
            // For {x1B} the name is "x1B"; the digits after the x are read in base 16 and give
            // scan code 27.
            out.push_back(keys::ext(static_cast<uint8_t>(std::stoi(name.substr(1), nullptr, 16))));
            continue;
        }
        bool found = false;
        for (const Named& n : named)
            if (name == n.name) {
                out.push_back(n.key);
                found = true;
            }
        // An unknown name fails the test but does not stop it: the key is left out and the rest of
        // the text is still parsed.
        if (!found) ADD_FAILURE() << "unknown key " << name;
    }
    return out;
}

// All the keys go into one Input. A test that needs a mouse press between two keys has to put them
// into separate Inputs, as the mouse cases do.
Input keys_input(const std::string& s) {
    Input in;
    in.keys = parse_keys(s);
    return in;
}

// Positions 1 to width of a field holding s, blank padded, and the byte at
// position width + 1 (a zero).
std::string padz(const std::string& s, int width) {
    // s must not be longer than width, because the subtraction is unsigned and would wrap.
    // padz("AB", 4) gives five bytes: A, B, two blanks and a zero. A zero inside s is kept and
    // counts as a position.
    return s + std::string(width - s.size(), ' ') + '\0';
}

// A field in a larger array whose bytes after position width + 1 are canaries.
struct Field {
    char bytes[kRoom];
    int width;
    // The value may fill the field but not exceed w. The order matters: canaries go everywhere
    // first, then value, blanks and zero are laid over them. With w = 30 the text takes indexes 0
    // to 29, the zero 30, and canaries remain from 31 to 63.
    Field(const std::string& value, int w) : width(w) {
        std::memset(bytes, kCanary, sizeof bytes);
        std::memcpy(bytes, value.data(), value.size());
        std::memset(bytes + value.size(), ' ', w - value.size());
        bytes[w] = 0;
    }
    // Built with an explicit length, so a zero inside the field does not cut the comparison short
    // and the byte after the last position is compared too.
    std::string value() const { return std::string(bytes, width + 1); }
    bool canaries_intact() const {
        for (int i = width + 1; i < kRoom; ++i)
            if (bytes[i] != kCanary) return false;
        return true;
    }
};

// Valid only after run_editor, which lays the canaries in new_. The byte at index width is exempt,
// as the editor may use one position beyond the field; from width + 1 to the end of the array
// nothing may change.
bool work_canaries_intact(int width) {
    for (std::size_t i = width + 1; i < sizeof new_; ++i)
        if (new_[i] != kCanary) return false;
    return true;
}

// Refills the whole work buffer before the call, so nothing from an earlier run can pass for a
// result of this one. The editor's answers come back in the field and in globals, which the tests
// must read before the next run.
void run_editor(Field& f, int row = kRow, int col = kCol) {
    std::memset(new_, kCanary, sizeof new_);
    StrAll(new_, f.bytes, 2, static_cast<int16_t>(f.width), static_cast<int16_t>(row),
           static_cast<int16_t>(col), 1, static_cast<int16_t>(f.width), 1, 0, tclr, htclr, 12);
}

struct Case {
    const char* what;
    // A value with a zero inside needs the std::string constructor that takes a length; a plain
    // literal would end at the zero.
    std::string before;  // the value as it arrives (may hold a zero byte)
    int width;
    std::string keys;
    std::string want;  // positions 1 to width + 1 afterwards
    int16_t ilen, l, ch;
};

// Has to stay above kCases: objects in one source file are initialised from top to bottom, and the
// table copies this string.
const std::string kDos = "C:\\DOS";

// Rows without {Enter} end because a character lands on the last position or the key itself
// accepts or cancels. The insert rows show one spare position behind a full field: two Ins at
// position 2 turn ABCD into "A BC" with D spare, then "A  B" with C spare and D lost, so two Del
// give "ABC ". Capital Q and PgDn share the code 0x51, yet only Q may be stored as text.
const Case kCases[] = {
    {"code field: first key replaces and accepts", "5", 1, "7", padz("7", 1), 1, 0, '7'},
    {"Enter keeps the default", kDos, 30, "{Enter}", padz(kDos, 30), 30, 0, 13},
    {"typing on position 1 replaces", kDos, 30, "A{Enter}", padz("A", 30), 30, 0, 13},
    {"terminated field arriving", std::string("C:\\DOS\0", 7), 30, "{Enter}",
     padz(std::string("C:\\DOS\0", 7), 30), 6, 0, 13},
    {"End then type appends", "AB", 30, "{End}C{Enter}", padz("ABC", 30), 30, 0, 13},
    {"End on a full field types over the last and accepts", "ABCD", 4, "{End}X",
     padz("ABCX", 4), 4, 0, 'X'},
    {"Ins opens a blank at the cursor", "ABC", 30, "{Right}{Ins}{Enter}", padz("A BC", 30), 30,
     0, 13},
    {"End Ins Del on a full field round trip", "ABCD", 4, "{End}{Ins}{Del}{Enter}",
     padz("ABCD", 4), 4, 0, 13},
    {"Ins on a full field then Enter drops the overflow", "ABCD", 4, "{Right}{Ins}{Enter}",
     padz("A BC", 4), 4, 0, 13},
    {"Ins twice then Del twice", "ABCD", 4, "{Right}{Ins}{Ins}{Del}{Del}{Enter}",
     padz("ABC ", 4), 4, 0, 13},
    {"Del closes up", "ABC", 30, "{Right}{Del}{Enter}", padz("AC", 30), 30, 0, 13},
    {"Del after the last character", "ABC", 5, "{End}{Del}{Enter}", padz("ABC", 5), 5, 0, 13},
    {"Del then typing on position 1 overtypes", "ABCDE", 5, "{Del}X{Enter}", padz("XCDE", 5),
     5, 0, 13},
    {"Backspace on position 1", "ABC", 5, "{Bksp}{Enter}", padz("ABC", 5), 5, 0, 13},
    {"Backspace after typing", "XYZW", 5, "ABC{Bksp}Q{Enter}", padz("ABQ", 5), 5, 0, 13},
    {"Left on position 1 stays", "ABC", 5, "{Left}X{Enter}", padz("X", 5), 5, 0, 13},
    {"Right stops on the last position", "ABC", 3, "{Right}{Right}{Right}{Right}X",
     padz("ABX", 3), 3, 0, 'X'},
    {"Home then typing replaces", "HELLO", 5, "{Right}{Right}{Home}X{Enter}", padz("X", 5), 5,
     0, 13},
    {"Home Ins X puts X before the old value", "OLD", 8, "{Right}{Home}{Ins}X{Enter}",
     padz("XOLD", 8), 8, 0, 13},
    {"a typed character ends the insert marker", "OLD", 8, "{Ins}X{Home}Y{Enter}",
     padz("Y", 8), 8, 0, 13},
    {"ESC blanks the field", "ABC", 30, "{Right}X{Esc}", padz("", 30), 0, 0, 27},
    {"all-blank accept", "", 8, "{Enter}", padz("", 8), 8, 1, 13},
    {"Tab accepts", "AB", 4, "{Tab}", padz("AB", 4), 4, 0, 9},
    {"Up accepts", "AB", 4, "{Up}", padz("AB", 4), 4, 0, 0x48},
    {"PgDn accepts", "ABC", 30, "{PgDn}", padz("ABC", 30), 30, 0, 0x51},
    {"capital Q filling the field", "", 1, "Q", padz("Q", 1), 1, 0, 0x51},
    {"F1 types a semicolon", "", 3, "{F1}{F1}{F1}", padz(";;;", 3), 3, 0, 0x3B},
    {"an unlisted extended key types its scan code", "", 2, "{x1B}{Enter}",
     padz("\x1B", 2), 2, 0, 13},
    {"Alt+D blanks from the cursor", "ABCDEF", 6, "{Right}{Right}{AltD}{Enter}",
     padz("AB", 6), 6, 0, 13},
    {"Alt+D moves the cursor on", "ABCDEF", 6, "{Right}{AltD}X{Enter}", padz("A X", 6), 6, 0,
     13},
};

TEST(FieldEditor, KeysOnTheEdgeCases) {
    // The same table must give the same results with and without a mouse, since no row contains a
    // press.
    for (bool with_mouse : {false, true}) {
        for (const Case& c : kCases) {
            Session s(with_mouse);
            s.then(keys_input(c.keys));
            Field f(c.before, c.width);
            run_editor(f);
            const std::string label = std::string(c.what) + (with_mouse ? " (mouse)" : "");
            EXPECT_EQ(f.value(), c.want) << label;
            EXPECT_EQ(ilen, c.ilen) << label;
            EXPECT_EQ(l, c.l) << label;
            EXPECT_EQ(ch, c.ch) << label;
            EXPECT_TRUE(f.canaries_intact()) << label;
            EXPECT_TRUE(work_canaries_intact(c.width)) << label;
        }
    }
}

// The cell colours of (row, col) that are not the background.
std::vector<int> ink(int row, int col) {
    // Gathers each colour once, in the order met. Comparing the result with a one-element list
    // therefore demands that colour and no other. Cell (10, 20) is y 144 to 159 and x 152 to 159.
    std::vector<int> seen;
    for (int y = 16 * (row - 1); y < 16 * row; ++y)
        for (int x = 8 * (col - 1); x < 8 * col; ++x) {
            const int p = Session::pixel(x, y);
            if (p != 0 && std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
        }
    return seen;
}

// Seven cells are read in the first block, one more than the six of the default, so a leftover
// tail of the old value would show. The cancel block differs from memory on purpose: Esc blanks
// the field's bytes, while the screen keeps the old text.
TEST(FieldEditor, ScreenShowsTheEditedValue) {
    {  // typed value replaces the shown default, in the field colour
        Session s(false);
        s.then(keys_input("A{Enter}"));
        Field f(kDos, 30);
        run_editor(f);
        EXPECT_EQ(Session::text(kRow, kCol, 7), "A      ");
        EXPECT_EQ(ink(kRow, kCol), std::vector<int>{tclr});
    }
    {  // a cancel leaves the old value on the screen
        Session s(false);
        s.then(keys_input("{Esc}"));
        Field f(kDos, 30);
        run_editor(f);
        EXPECT_EQ(Session::text(kRow, kCol, 6), kDos);
    }
    {  // the one-position code field is never drawn by the editor
        Session s(false);
        s.then(keys_input("7"));
        Field f("5", 1);
        run_editor(f, 3, 77);
        EXPECT_EQ(Session::text(3, 77, 1), " ");
    }
}

// W stands in column 19 and Z in column 26, on either side of a field in columns 20 to 25. Alt+D
// on position 3 leaves AB, blanks the rest and also clears W, but must not reach Z.
TEST(FieldEditor, AltDErasesTheCellLeftOfTheField) {
    Session s(false);
    pc::_settextposition(kRow, kCol - 1);
    writString("W", htclr, page);
    pc::_settextposition(kRow, kCol + 6);
    writString("Z", htclr, page);
    s.then(keys_input("{Right}{Right}{AltD}{Enter}"));
    Field f("ABCDEF", 6);
    run_editor(f);
    EXPECT_EQ(Session::text(kRow, kCol - 1, 8), " AB    Z");
    // Checks the pixels of the cell in column 19, x 144 to 151 and y 144 to 158; the bottom pixel
    // row, 159, is not looked at.
    for (int y = 16 * (kRow - 1); y < 16 * kRow - 1; ++y)
        for (int x = 8 * (kCol - 2); x < 8 * (kCol - 1); ++x)
            ASSERT_EQ(Session::pixel(x, y), 0) << x << ',' << y;
}

TEST(FieldEditor, RefusesWidthsItCannotHold) {
    for (int width : {0, -3, PATH_LEN + 1}) {
        Session s(false);
        // A plain array is used because Field cannot be built with these widths: its padding
        // length would be negative.
        char f[kRoom];
        std::memset(f, 'x', sizeof f);
        StrAll(new_, f, 2, static_cast<int16_t>(width), kRow, kCol, 1,
               static_cast<int16_t>(width), 1, 0, tclr, htclr, 12);
        EXPECT_EQ(ilen, 0) << width;
        EXPECT_EQ(std::string(f, sizeof f), std::string(sizeof f, 'x')) << width;
        // No input is scripted, so the refusal has to come before the editor waits for any.
        EXPECT_EQ(s.feed().waits(), 0) << width;
    }
}

// ---- the mouse while the cursor is on position 1

struct MouseCase {
    const char* what;
    // Handed to the session one by one, so each press is a separate event rather than part of the
    // keys around it.
    std::vector<Input> inputs;
    std::string want;
    int16_t ilen, ch;
};

TEST(FieldEditor, MouseOnTheFirstPosition) {
    // Column 49, the last cell of a 30-position field starting in column 20; column 50 is the
    // first one outside.
    const int last_col = kCol + 29;
    // A mouse answer ends with code 32 whether it accepts or cancels; the length tells them apart,
    // 30 against 0. The ignored presses are followed by Enter, so a wrongly accepted press would
    // show as 32 instead of 13.
    const MouseCase cases[] = {
        {"left press on the field accepts", {progtest::click_cell(kRow, kCol + 5)},
         padz(kDos, 30), 30, 32},
        {"right press on the last cell accepts", {progtest::click_cell(kRow, last_col, 2)},
         padz(kDos, 30), 30, 32},
        {"both buttons cancel", {progtest::click_cell(kRow + 5, 3, 3)}, padz("", 30), 0, 32},
        {"press past the field is ignored",
         {progtest::click_cell(kRow, last_col + 1), keys_input("{Enter}")}, padz(kDos, 30), 30,
         13},
        {"press left of the field is ignored",
         {progtest::click_cell(kRow, kCol - 1), keys_input("{Enter}")}, padz(kDos, 30), 30, 13},
        {"press on another row is ignored",
         {progtest::click_cell(kRow + 1, kCol), keys_input("{Enter}")}, padz(kDos, 30), 30, 13},
        {"middle button is ignored",
         {progtest::click_cell(kRow, kCol, 4), keys_input("{Enter}")}, padz(kDos, 30), 30, 13},
        {"after the cursor left position 1 the mouse is not consulted",
         {keys_input("A"), progtest::click_cell(kRow, kCol), progtest::click_cell(kRow, kCol, 3),
          keys_input("{Enter}")},
         padz("A", 30), 30, 13},
        {"back on position 1 it is consulted again",
         {keys_input("A{Home}"), progtest::click_cell(kRow, kCol + 3)}, padz("A", 30), 30, 32},
        {"a key waiting wins over a held button",
         {[] {
             Input in = progtest::click_cell(kRow, kCol, 3);
             in.keys = parse_keys("{Enter}");
             return in;
         }()},
         padz(kDos, 30), 30, 13},
    };
    for (const MouseCase& c : cases) {
        Session s(true);
        for (const Input& in : c.inputs) s.then(in);
        Field f(kDos, 30);
        run_editor(f);
        EXPECT_EQ(f.value(), c.want) << c.what;
        EXPECT_EQ(ilen, c.ilen) << c.what;
        EXPECT_EQ(ch, c.ch) << c.what;
        // Every scripted input must have been taken, which shows that an ignored press did not end
        // the edit early.
        EXPECT_TRUE(s.feed().drained()) << c.what;
        EXPECT_EQ(pc::input::mouse().counter, -1) << c.what << ": pointer left shown";
    }
}

TEST(FieldEditor, AButtonHeldOffTheFieldAcceptsOnTheNextReading) {
    Session s(true);
    // The button is already down before the editor starts, so the edit begins with it held instead
    // of with a fresh press.
    pc::input::host_buttons_down(pc::input::kLeft);
    // The first reading finds the pointer moved off the field; the next one
    // finds it back on the cursor cell, where the editor put it.
    s.then(progtest::click_cell(20, 5)).then(Input{}).then(Input{});
    // The accept waits for the button to come up: one press, one answer.
    s.then(progtest::after_look([] { pc::input::host_buttons_up(pc::input::kLeft); }, Input{}));
    Field f(kDos, 30);
    run_editor(f);
    EXPECT_EQ(ilen, 30);
    EXPECT_EQ(ch, 32);
    EXPECT_TRUE(s.feed().drained());
    // The centre of cell (10, 20): x = 8 * 20 - 4 = 156 and y = 16 * 10 - 8 = 152.
    EXPECT_EQ(pc::input::mouse().x, 8 * kCol - 4);
    EXPECT_EQ(pc::input::mouse().y, 16 * kRow - 8);
}

TEST(FieldEditor, WithoutAMouseInUseClicksFallThroughToKeys) {
    for (int variant = 0; variant < 2; ++variant) {
        Session s(true);  // a driver answers, but the program does not use it
        // Either setting alone must switch the mouse off. The press holds both buttons on the
        // cursor cell, which would blank the field and give 32 if it were consulted; the Enter
        // after it gives 13.
        if (variant == 0)
            mosyn[0] = 'N';
        else
            mos_sup = 'N';
        s.then(progtest::click_cell(kRow, kCol, 3)).then(keys_input("{Enter}"));
        Field f(kDos, 30);
        run_editor(f);
        EXPECT_EQ(f.value(), padz(kDos, 30)) << variant;
        EXPECT_EQ(ch, 13) << variant;
    }
}

// ---- every key code in several states, with canaries after the field

TEST(FieldEditor, NoKeyWritesPastTheField) {
    // Keys sent before the swept one, to put the editor at the start, at the end, in the middle of
    // an insert, or after a deletion.
    const char* states[] = {"", "{End}", "{End}{Ins}", "{Right}{Ins}{Ins}", "{Del}",
                            "a", "{AltD}", "{Right}{Bksp}{Bksp}"};
    std::vector<KeyWord> swept;
    // 255 characters and 256 extended keys make 511 codes; with two widths, two fillings and eight
    // states that is 16352 runs.
    for (int c = 1; c < 256; ++c) swept.push_back(pc::input::key_for_char(static_cast<uint8_t>(c)));
    for (int sc = 0; sc < 256; ++sc) swept.push_back(keys::ext(static_cast<uint8_t>(sc)));

    Session s(true);
    for (int width : {2, 30}) {
        for (bool full : {true, false}) {
            const std::string before =
                full ? std::string(width, 'Z') : std::string("Z\0", 2);
            for (const char* state : states) {
                for (std::size_t i = 0; i < swept.size(); ++i) {
                    Input in = keys_input(state);
                    in.keys.push_back(swept[i]);
                    // Some swept keys end the edit themselves, so this closing key may stay
                    // unread; the reset below separates the runs, which all share one Session.
                    // Enter and Esc alternate by index, so both ways out are covered.
                    in.keys.push_back(i % 2 ? keys::Esc : keys::Enter);
                    pc::input::reset();
                    s.then(in);
                    Field f(before, width);
                    run_editor(f);
                    // Only the limits are checked, not the resulting text: no byte beyond the
                    // allowed ones changes, and the length stays between 0 and width.
                    const bool ok = f.canaries_intact() && work_canaries_intact(width) &&
                                    ilen >= 0 && ilen <= width;
                    ASSERT_TRUE(ok) << "width " << width << " full " << full << " state "
                                    << state << " key " << std::hex << swept[i];
                }
            }
        }
    }
}

}  // namespace
