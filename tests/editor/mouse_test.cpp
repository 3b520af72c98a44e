// SPDX-License-Identifier: MIT
// The mouse driver wrappers, the menu hit table and the function code taken
// from the keyboard or a press on a menu line.
#include <gtest/gtest.h>

#include <string>

#include "support/program.h"

namespace {

using progtest::click_cell;
using progtest::Input;
using progtest::Session;
namespace keys = progtest::keys;

// ---- the driver wrappers

TEST(MouseDriver, PointerGoesToTheCentreOfACell) {
    Session s(true);
    struct Case {
        int16_t row, col;
        int x, y;
    };
    for (const Case c : {Case{1, 1, 4, 8}, Case{30, 80, 636, 472}, Case{17, 33, 260, 264}}) {
        MouseSetPos(c.row, c.col);
        EXPECT_EQ(pc::input::mouse().x, c.x) << c.row << ',' << c.col;
        EXPECT_EQ(pc::input::mouse().y, c.y) << c.row << ',' << c.col;
        // read back without moving: the same cell
        pc::input::host_buttons_down(pc::input::kLeft);
        s.then(Input{});  // the key test finds none and lets the display wait once
        MouseGetStatus();
        pc::input::host_buttons_up(pc::input::kLeft);
        EXPECT_EQ(m4 / 16 + 1, c.row);
        EXPECT_EQ(m3 / 8 + 1, c.col);
    }
}

TEST(MouseDriver, StatusWaitsForAButtonOrAKey) {
    {  // readings with nothing down go on until a press comes
        Session s(true);
        s.then(Input{}).then(Input{}).then(click_cell(30, 80, 3));
        MouseGetStatus();
        EXPECT_EQ(m2, 3);
        EXPECT_EQ(m3, 636);
        EXPECT_EQ(m4, 472);
        EXPECT_TRUE(s.feed().drained());
    }
    {  // a waiting key ends the wait with no button, even with both held
        Session s(true);
        pc::input::host_buttons_down(pc::input::kLeft | pc::input::kRight);
        pc::input::host_key(keys::Enter);
        MouseGetStatus();
        EXPECT_EQ(m2, 0);
        EXPECT_EQ(pc::getch(), 13);
    }
    {  // corners of the screen read back as rows 1 and 30, columns 1 and 80
        Session s(true);
        pc::input::host_pointer(7, 15);
        pc::input::host_buttons_down(pc::input::kLeft);
        s.then(Input{}).then(Input{});
        MouseGetStatus();
        EXPECT_EQ(m2, 1);
        EXPECT_EQ(m4 / 16 + 1, 1);
        EXPECT_EQ(m3 / 8 + 1, 1);
        pc::input::host_pointer(639, 479);
        MouseGetStatus();
        EXPECT_EQ(m4 / 16 + 1, 30);
        EXPECT_EQ(m3 / 8 + 1, 80);
    }
}

TEST(MouseDriver, InitShowAndHide) {
    Session s(true);
    MouseInit();
    EXPECT_NE(m1, 0);
    EXPECT_EQ(m2, 2);
    MouseCursorOn();
    EXPECT_TRUE(pc::input::mouse().visible());
    MouseCursorOff();
    EXPECT_FALSE(pc::input::mouse().visible());
}

TEST(MouseDriver, NothingHappensWhenTheMouseIsNotInUse) {
    struct Case {
        char yn;
        int16_t sup;
        bool in_use;
    };
    for (const Case c : {Case{'N', 0x59, false}, Case{'Y', 'N', false}, Case{'y', 0x59, true}}) {
        Session s(true);
        mosyn[0] = c.yn;
        mos_sup = c.sup;
        pc::input::host_buttons_down(pc::input::kLeft);
        m1 = m3 = m4 = 77;
        MouseInit();
        EXPECT_EQ(m1 == 77, !c.in_use) << c.yn;
        MouseCursorOn();
        EXPECT_EQ(pc::input::mouse().visible(), c.in_use) << c.yn;
        MouseCursorOff();
        MouseSetPos(1, 1);
        EXPECT_EQ(pc::input::mouse().x == 4, c.in_use) << c.yn;
        m2 = 5;
        s.then(Input{});
        MouseGetStatus();
        EXPECT_EQ(m2, c.in_use ? 1 : 0) << c.yn;
        if (!c.in_use) {
            EXPECT_EQ(m3, 77) << c.yn;
            EXPECT_EQ(s.feed().waits(), 0) << c.yn;
        }
    }
}

// ---- the menu hit table

void fill_menu() {
    const int16_t ends[9] = {76, 74, 73, 72, 76, 74, 73, 76, 73};
    for (int i = 0; i < 9; ++i) {
        frow[i] = static_cast<int16_t>(4 + i);
        fcol[i] = 61;
        fend[i] = ends[i];
        fcd[i] = static_cast<int16_t>('0' + i);
    }
    frow[9] = fcol[9] = fend[9] = 0;
    fcd[9] = '0';
}

// Code MosDesFind gives for cell (row, col), through the centre pixel.
std::string code_at(int row, int col) {
    dos_func_code[0] = 'q';
    dos_func_code[1] = 'q';
    MosDesFind(static_cast<int16_t>(16 * row - 8), static_cast<int16_t>(8 * col - 4));
    EXPECT_EQ(dos_func_code[1], 0);
    return std::string(1, dos_func_code[0]);
}

TEST(MenuHits, EachAreaCoversItsMenuText) {
    fill_menu();
    struct Case {
        int row, col;
        const char* want;
    };
    const Case cases[] = {
        {9, 61, "5"},  {9, 74, "5"},  {9, 75, " "}, {9, 60, " "}, {8, 76, "4"},
        {8, 77, " "},  {4, 61, "0"},  {12, 73, "8"}, {12, 74, " "}, {3, 77, " "},
        {13, 61, " "}, {1, 1, " "},
    };
    for (const Case& c : cases) EXPECT_EQ(code_at(c.row, c.col), c.want) << c.row << ',' << c.col;
    // pixel edges of the cells: x 480 is column 61, x 479 column 60
    MosDesFind(128, 480);
    EXPECT_EQ(dos_func_code[0], '5');
    MosDesFind(143, 479);
    EXPECT_EQ(dos_func_code[0], ' ');
}

TEST(MenuHits, TheTableEndsAtAZeroRowOrItsLastEntry) {
    fill_menu();
    frow[3] = fcol[3] = 0;  // the table now ends before "3=Remove Dir"
    EXPECT_EQ(code_at(6, 61), "2");
    EXPECT_EQ(code_at(9, 61), " ");
    fill_menu();
    frow[9] = 13;  // no end row at all: the ten entries are all looked at
    fcol[9] = 61;
    fend[9] = 61;
    fcd[9] = 'Z';
    EXPECT_EQ(code_at(13, 61), "Z");
    EXPECT_EQ(code_at(14, 61), " ");
}

// ---- the function code from keyboard or menu

struct FuncCase {
    const char* what;
    std::vector<Input> inputs;
    int16_t ilen;
    char code;  // expected dos_func_code[0] when ilen is 1
};

Input with_key(Input in, pc::input::KeyWord k) {
    in.keys.push_back(k);
    return in;
}

TEST(FunctionCode, KeyboardOrMenuLine) {
    const FuncCase cases[] = {
        {"typing 7", {progtest::type("7")}, 1, '7'},
        {"typing x gives x", {progtest::type("x")}, 1, 'x'},
        {"F1 gives 0x3B", {progtest::key(keys::F1)}, 1, 0x3B},
        {"ESC cancels", {progtest::key(keys::Esc)}, 0, 0},
        {"left press on 5=Erase A File", {click_cell(9, 68)}, 1, '5'},
        {"right press selects too", {click_cell(11, 76, 2)}, 1, '7'},
        {"both buttons cancel", {click_cell(9, 68, 3)}, 0, 0},
        {"a key comes before a press", {with_key(click_cell(9, 68), pc::input::key_for_char('3'))},
         1, '3'},
        {"presses off the menu keep it waiting",
         {click_cell(9, 75), click_cell(3, 77), click_cell(20, 10, 2), click_cell(4, 61)}, 1, '0'},
        {"then a key", {click_cell(9, 75), progtest::type("8")}, 1, '8'},
    };
    for (const FuncCase& c : cases) {
        Session s(true);
        fill_menu();
        dos_func_code[0] = '?';
        dos_func_code[1] = 0;
        for (const Input& in : c.inputs) s.then(in);
        MosFuncInput();
        EXPECT_EQ(ilen, c.ilen) << c.what;
        if (c.ilen == 1) {
            EXPECT_EQ(dos_func_code[0], c.code) << c.what;
            EXPECT_EQ(dos_func_code[1], 0) << c.what;
        }
        EXPECT_TRUE(s.feed().drained()) << c.what;
        EXPECT_FALSE(pc::input::mouse().visible()) << c.what << ": pointer left shown";
    }
}

TEST(FunctionCode, APressOffTheMenuIsNotAnAnswer) {
    Session s(true);
    fill_menu();
    s.then(click_cell(9, 75));
    EXPECT_THROW(MosFuncInput(), progtest::OutOfInput);
}

}  // namespace
