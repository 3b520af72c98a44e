// SPDX-License-Identifier: MIT
#include "display/display.h"

#include <chrono>
#include <thread>

#include "input/input.h"
#include "video/adapter.h"

namespace pc::display {
namespace {

class Idle final : public Display {
public:
    void wait() override { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }
};

Idle idle;
// Not owned: set_active(nullptr) must come before the display is deleted, or active() would return
// a dangling reference.
Display* current = nullptr;
void (*wait_work)() = nullptr;

}  // namespace

Display& active() { return current ? *current : idle; }

void set_active(Display* d) {
    current = d;
    // The display in use hears of the screen and of the program's waits.
    video::set_screen_observer({[] { active().screen_changed(); }, [] { active().catch_up(); }});
    // The callbacks look up active() and wait_work at each call, so after set_active(nullptr) they
    // reach idle, and set_wait_work needs no new registration.
    input::set_observer({[] {
                             // Goes first because wait() may block or, in a script run, end the
                             // process.
                             if (wait_work) wait_work();
                             active().wait();
                         },
                         [] { active().pointer_changed(); }, [] { active().pointer_set(); }});
}

void set_wait_work(void (*work)()) { wait_work = work; }

}  // namespace pc::display
