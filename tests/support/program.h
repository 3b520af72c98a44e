// SPDX-License-Identifier: MIT
// In-process harness for the program's operations: a fresh temporary drive
// tree, the screen in the program's graphics mode with its colour roles, and
// a display that hands the operation one queued input at each wait. When the
// operation waits and nothing is queued any more, the display throws
// OutOfInput, so a test never hangs on a prompt it did not expect.
#pragma once
#include <cstring>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dirassist.h"
#include "display/display.h"
#include "dos/machine.h"
#include "hooks.h"
#include "support/tree.h"
#include "input/input.h"
#include "input/keys.h"
#include "support/globals.h"
#include "video/adapter.h"
#include "video/screentext.h"

namespace progtest {

struct OutOfInput : std::runtime_error {
    OutOfInput() : std::runtime_error("the program waits for input and none is queued") {}
};

namespace keys {
using pc::input::KeyWord;
inline KeyWord ext(uint8_t scan) { return pc::input::extended_key(scan); }
inline const KeyWord Enter = pc::input::key_for_char(13);
inline const KeyWord Esc = pc::input::key_for_char(27);
inline const KeyWord Tab = pc::input::key_for_char(9);
inline const KeyWord Backspace = pc::input::key_for_char(8);
inline const KeyWord Up = ext(0x48), PgUp = ext(0x49), Down = ext(0x50), PgDn = ext(0x51);
inline const KeyWord Home = ext(0x47), End = ext(0x4F), Left = ext(0x4B), Right = ext(0x4D);
inline const KeyWord Ins = ext(0x52), Del = ext(0x53), AltD = ext(0x20), F1 = ext(0x3B);
}  // namespace keys

// One input handed over at one wait: keystrokes, or a button press at a
// pixel that is held for one reading of the driver.
struct Input {
    std::vector<pc::input::KeyWord> keys;
    int x = -1, y = -1;
    uint8_t buttons = 0;
    // Run at the wait before the input is handed over: a look at the screen
    // or the disk while the operation waits for this input.
    std::function<void()> look{};
};

// `in`, with a look taken at the wait that hands it over.
inline Input after_look(std::function<void()> look, Input in) {
    in.look = std::move(look);
    return in;
}

inline Input type(const std::string& text) {
    Input in;
    for (unsigned char c : text) in.keys.push_back(pc::input::key_for_char(c));
    return in;
}
inline Input key(pc::input::KeyWord k) { return Input{{k}}; }
// A press of `buttons` (1 left, 2 right, 3 both) on text cell (row, col).
inline Input click_cell(int row, int col, uint8_t buttons = 1) {
    Input in;
    in.x = 8 * col - 4;
    in.y = 16 * row - 8;
    in.buttons = buttons;
    return in;
}

class FeedDisplay final : public pc::display::Display {
public:
    void wait() override {
        if (queue_.empty()) throw OutOfInput();
        Input in = std::move(queue_.front());
        queue_.pop_front();
        if (in.look) in.look();
        for (auto k : in.keys) pc::input::host_key(k);
        if (in.buttons) {
            pc::input::host_pointer(in.x, in.y);
            pc::input::host_click(in.buttons);
        }
        ++waits_;
    }
    // Run at every DOS and disk BIOS call: a look at the screen or the disk
    // while the operation works between waits (a progress line, say).
    std::function<void()> on_dos_call{};
    void catch_up() override {
        if (on_dos_call) on_dos_call();
    }
    void push(Input in) { queue_.push_back(std::move(in)); }
    bool drained() const { return queue_.empty(); }
    int waits() const { return waits_; }

private:
    std::deque<Input> queue_;
    int waits_ = 0;
};

// A drive tree (C: = <tree>/c, D: = <tree>/d), the machine on it, mode 18
// with the program's colour roles and geometry, and the feed display.
class Session {
public:
    explicit Session(bool with_mouse = true, const std::string& start = "c") {
        pc::reset_for_tests();
        pc::input::set_mouse_present(with_mouse);
        pc::dos::install_machine(dostest::machine_for(tree_, start));
        pc::display::set_active(&feed_);
        reset_globals(with_mouse);
    }
    ~Session() { pc::display::set_active(nullptr); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const dostest::Tree& tree() const { return tree_; }
    FeedDisplay& feed() { return feed_; }
    Session& then(Input in) {
        feed_.push(std::move(in));
        return *this;
    }

    // What the screen shows from cell (row, col), count cells (1-based).
    static std::string text(int row, int col, int count) {
        return pc::video::read_text(pc::video::adapter(), row, col, count);
    }
    static uint8_t pixel(int x, int y) { return pc::video::adapter().pixel(x, y); }

private:
    dostest::Tree tree_;
    FeedDisplay feed_;
};

// A field of `width` positions holding `text`, blank padded, with a zero
// byte after the last position; `room` bytes in all.
template <std::size_t N>
void set_field(char (&f)[N], const std::string& text, int width) {
    std::memset(f, ' ', N);
    std::memcpy(f, text.data(), text.size() < N ? text.size() : N - 1);
    f[width < static_cast<int>(N) ? width : N - 1] = 0;
}

}  // namespace progtest
