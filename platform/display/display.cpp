// SPDX-License-Identifier: MIT
#include "display/display.h"

#include <chrono>
#include <thread>

namespace pc::display {
namespace {

class Idle final : public Display {
public:
    void wait() override { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }
};

Idle idle;
Display* current = nullptr;

}  // namespace

Display& active() { return current ? *current : idle; }

void set_active(Display* d) { current = d; }

}  // namespace pc::display
