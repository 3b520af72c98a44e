// SPDX-License-Identifier: MIT
#include "input/input.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "hooks.h"
#include "pc/conio.h"

namespace pc::input {

bool KeyBuffer::push(KeyWord k) {
    if (count_ == capacity) return false;
    ring_[(head_ + count_) % capacity] = k;
    ++count_;
    return true;
}

KeyWord KeyBuffer::pop() {
    if (count_ == 0) return 0;
    const KeyWord k = ring_[head_];
    head_ = (head_ + 1) % capacity;
    --count_;
    return k;
}

namespace {

struct Devices {
    KeyBuffer keys;
    std::deque<KeyWord> typed;  // typed keys waiting for room in the buffer
    int pending_scan = -1;   // second half of an extended key already read
    MouseState mouse;
    uint64_t events = 0;     // input events handed over so far
    uint64_t seen = 0;       // events counted at the last button reading
    bool release_due = false;  // the last reading reported a press already let go
    uint64_t actions = 0;    // keystrokes and button presses handed over
};

ReadObserver* read_observer = nullptr;

Devices& dev() {
    static Devices d;
    return d;
}

}  // namespace

bool host_key(KeyWord k) {
    ++dev().events;
    ++dev().actions;
    return dev().keys.push(k);
}

void host_type(KeyWord k) {
    auto& d = dev();
    ++d.events;
    ++d.actions;
    if (d.typed.empty() && d.keys.push(k)) return;
    if (d.typed.size() < kTypedLimit) d.typed.push_back(k);
}

namespace {
// Moves typed keys into the buffer as far as it has room.
void top_up(Devices& d) {
    while (!d.typed.empty() && d.keys.push(d.typed.front())) d.typed.pop_front();
}
}  // namespace

std::size_t key_room() { return dev().keys.room(); }

void host_pointer(int x, int y) {
    auto& m = dev().mouse;
    m.x = std::clamp(x, 0, kMouseWidth - 1);
    m.y = std::clamp(y, 0, kMouseHeight - 1);
    ++dev().events;
}

void host_buttons_down(uint8_t mask) {
    auto& m = dev().mouse;
    m.held |= mask;
    m.latched |= mask;
    ++dev().events;
    ++dev().actions;
}

void host_buttons_up(uint8_t mask) {
    dev().mouse.held &= static_cast<uint8_t>(~mask);
    ++dev().events;
}

void host_click(uint8_t mask) {
    dev().mouse.latched |= mask;
    ++dev().events;
    ++dev().actions;
}

const MouseState& mouse() { return dev().mouse; }

void set_mouse_present(bool present) { dev().mouse.present = present; }

void reset() { dev() = Devices{}; }

namespace {
Observer observer;

void wait_for_input() {
    if (observer.wait) observer.wait();
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
void pointer_changed() {
    if (observer.pointer_changed) observer.pointer_changed();
}
void pointer_set() {
    if (observer.pointer_set) observer.pointer_set();
}
}  // namespace

void set_observer(const Observer& o) { observer = o; }

void observe_reads(ReadObserver* o) { read_observer = o; }

uint64_t host_actions() { return dev().actions; }

}  // namespace pc::input

namespace pc::hooks {

void install_input(const Settings& s) {
    input::reset();
    input::set_mouse_present(s.mouse);
}

void reset_input() { input::reset(); }

}  // namespace pc::hooks

namespace pc {

using input::dev;
using input::read_observer;
using input::top_up;
using input::kMouseHeight;
using input::kMouseWidth;

int kbhit() {
    auto& d = dev();
    top_up(d);
    if (d.pending_scan >= 0 || !d.keys.empty()) return 1;
    input::wait_for_input();
    top_up(d);
    return d.keys.empty() ? 0 : 1;
}

int getch() {
    auto& d = dev();
    if (d.pending_scan >= 0) {
        const int s = d.pending_scan;
        d.pending_scan = -1;
        return s;
    }
    top_up(d);
    while (d.keys.empty()) {
        input::wait_for_input();
        top_up(d);
    }
    const input::KeyWord k = d.keys.pop();
    top_up(d);
    if (read_observer) read_observer->key_read(k);
    if (input::key_char(k) == 0) {
        d.pending_scan = input::key_scan(k);
        return 0;
    }
    return input::key_char(k);
}

// The mouse driver. Without a driver the interrupt has no handler and the
// registers come back as they went in (so a reset answers AX = 0).
void hooks::int33(const REGS& in, REGS& out, SREGS&) {
    auto& d = dev();
    auto& m = d.mouse;
    if (!m.present) return;
    switch (in.x.ax) {
    case 0:  // reset: pointer hidden, centred, no press remembered
        m.counter = -1;
        m.x = kMouseWidth / 2;
        m.y = kMouseHeight / 2;
        m.latched = 0;
        out.x.ax = 0xFFFF;
        out.x.bx = 2;
        input::pointer_changed();
        break;
    case 1:  // show
        if (m.counter < 0) ++m.counter;
        input::pointer_changed();
        break;
    case 2:  // hide
        if (m.counter > -32768) --m.counter;
        input::pointer_changed();
        break;
    case 3: {  // buttons and position
        // A reading that has nothing new to report is a wait for input. A
        // press reported by the last reading although its button was up
        // again (a click between two readings) has news left: that it is
        // over, which the next reading tells without waiting.
        if (d.events == d.seen && !d.release_due) input::wait_for_input();
        out.x.bx = static_cast<uint16_t>(m.held | m.latched);
        out.x.cx = static_cast<uint16_t>(m.x);
        out.x.dx = static_cast<uint16_t>(m.y);
        d.release_due = (m.latched & ~m.held) != 0;
        m.latched = 0;
        d.seen = d.events;
        if (read_observer) read_observer->buttons_read(static_cast<uint8_t>(out.x.bx), m.x, m.y);
        break;
    }
    case 4:  // set position; the display moves the host pointer along
        m.x = std::clamp<int>(static_cast<int16_t>(in.x.cx), 0, kMouseWidth - 1);
        m.y = std::clamp<int>(static_cast<int16_t>(in.x.dx), 0, kMouseHeight - 1);
        input::pointer_changed();
        input::pointer_set();
        break;
    default:
        break;
    }
}

}  // namespace pc
