// SPDX-License-Identifier: MIT
// The mouse driver (int 33h functions 0 to 4) and its show/hide counter.
#include <gtest/gtest.h>

#include "display/display.h"
#include "hooks.h"
#include "input/input.h"
#include "pc/regs.h"
#include "support/mouse_call.h"

namespace {

using namespace pc;

using Regs = testsupport::MouseRegs;
using testsupport::mouse_call;

// Drives the int 33h functions through mouse_call and checks both the registers that come back and
// the state in input::mouse(). The fixture resets the input state and makes a counting display the
// active one, so a test can also see waits and pointer changes. Host events go in through the
// input::host_ calls and are read back with function 3.
struct CountingDisplay : display::Display {
    int waits = 0;
    int pointer_changes = 0;
    void wait() override { ++waits; }
    void pointer_changed() override { ++pointer_changes; }
};

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        input::reset();
        display::set_active(&disp);
    }
    // The active display points at a member of this fixture, so it is cleared before that member
    // is destroyed.
    void TearDown() override { display::set_active(nullptr); }
    CountingDisplay disp;
};

TEST_F(Mouse, ResetAnswersPresentWithTwoButtonsHiddenAndCentred) {
    // Moved and shown first, so that the reset has a position and a counter to undo.
    mouse_call(4, 10, 10);
    mouse_call(1);
    const Regs r = mouse_call(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(input::mouse().counter, -1);
    EXPECT_FALSE(input::mouse().visible());
    const Regs s = mouse_call(3);
    EXPECT_EQ(s.cx, 320);
    EXPECT_EQ(s.dx, 240);
}

TEST_F(Mouse, NoDriverLeavesTheRegistersAsTheyWere) {
    input::set_mouse_present(false);
    EXPECT_EQ(mouse_call(0).ax, 0);
    const Regs r = mouse_call(3, 7, 9);
    EXPECT_EQ(r.ax, 3);
    EXPECT_EQ(r.cx, 7);
    EXPECT_EQ(r.dx, 9);
    mouse_call(1);
    EXPECT_FALSE(input::mouse().visible());
}

TEST_F(Mouse, PointerIsShownOnlyWhileTheCounterIsZero) {
    mouse_call(0);
    const struct {
        uint16_t fn;
        // From -1 after the reset, a show stops at 0, so the second one adds nothing; hides do add
        // up, and -2 takes two shows to undo.
        int counter;
    } steps[] = {{1, 0}, {1, 0}, {2, -1}, {2, -2}, {1, -1}, {1, 0}, {2, -1}};
    for (const auto& s : steps) {
        mouse_call(s.fn);
        EXPECT_EQ(input::mouse().counter, s.counter);
        EXPECT_EQ(input::mouse().visible(), s.counter == 0);
    }
    EXPECT_GT(disp.pointer_changes, 0);
}

TEST_F(Mouse, SetPositionIsClippedToTheScreen) {
    mouse_call(0);
    const struct {
        int16_t x, y;
        uint16_t want_x, want_y;
    } cases[] = {{4, 8, 4, 8}, {636, 472, 636, 472}, {700, 500, 639, 479}, {-5, -1, 0, 0}};
    for (const auto& c : cases) {
        mouse_call(4, static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
        const Regs r = mouse_call(3);
        EXPECT_EQ(r.cx, c.want_x);
        EXPECT_EQ(r.dx, c.want_y);
    }
}

TEST_F(Mouse, ButtonsAreHeldOrSeenOnceAfterAQuickClick) {
    mouse_call(0);
    input::host_pointer(100, 200);
    input::host_buttons_down(input::kLeft | input::kRight);
    Regs r = mouse_call(3);
    EXPECT_EQ(r.bx, 3);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 200);
    EXPECT_EQ(mouse_call(3).bx, 3) << "held buttons stay down";
    input::host_buttons_up(input::kLeft | input::kRight);
    EXPECT_EQ(mouse_call(3).bx, 0);
    // Down and up again before the program looks: still seen, once.
    input::host_buttons_down(input::kRight);
    input::host_buttons_up(input::kRight);
    // The release came before this read, yet the click is reported; reading it uses it up, so the
    // next read gives 0.
    EXPECT_EQ(mouse_call(3).bx, 2);
    EXPECT_EQ(mouse_call(3).bx, 0);
}

TEST_F(Mouse, ReadingWithNothingNewIsAWait) {
    mouse_call(0);
    input::host_buttons_down(input::kLeft);
    disp.waits = 0;
    mouse_call(3);
    EXPECT_EQ(disp.waits, 0) << "a new event is reported at once";
    mouse_call(3);
    mouse_call(3);
    EXPECT_EQ(disp.waits, 2) << "a button held with nothing new waits each time";
    // A move counts as news too, so the next read adds no wait.
    input::host_pointer(5, 5);
    mouse_call(3);
    EXPECT_EQ(disp.waits, 2);
}

}  // namespace
