// SPDX-License-Identifier: MIT
// The keyboard and the mouse of the emulated PC: the BIOS type-ahead buffer,
// the mouse driver's state, and the entry points through which a display
// hands over what the user (or a script) does.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "input/keys.h"

namespace pc::input {

// The BIOS type-ahead buffer: 15 keystrokes; a key typed into a full buffer
// is dropped, as on the real machine.
class KeyBuffer {
public:
    static constexpr std::size_t capacity = 15;
    bool push(KeyWord k);  // false when full
    KeyWord pop();         // the oldest key; 0 when empty
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    std::size_t room() const { return capacity - count_; }
    void clear() { head_ = count_ = 0; }

private:
    std::array<KeyWord, capacity> ring_{};
    std::size_t head_ = 0, count_ = 0;
};

// Mouse buttons as the driver reports them.
enum : uint8_t { kLeft = 1, kRight = 2, kMiddle = 4 };

// What the mouse driver holds. Coordinates are those of the 640 x 480
// screen whatever the video mode.
struct MouseState {
    bool present = true;   // a driver is installed
    int counter = -1;      // show/hide counter; the pointer is drawn at 0
    int x = 320, y = 240;  // pointer position
    uint8_t held = 0;      // buttons down now
    uint8_t latched = 0;   // buttons pressed since the last reading
    bool visible() const { return present && counter == 0; }
};

constexpr int kMouseWidth = 640, kMouseHeight = 480;

// ---- Host side: what displays call -----------------------------------------

// A keystroke put straight into the BIOS buffer; false when the buffer was
// full and it was lost, as on the real machine (the script display, tests).
bool host_key(KeyWord k);
// A keystroke the user typed: kept on the host side while the BIOS buffer
// is full and moved into it, in order, as the program reads keys, so that
// a paste or a burst over a slow link loses nothing. Beyond kTypedLimit
// keys waiting (a runaway paste) further keys are dropped.
void host_type(KeyWord k);
constexpr std::size_t kTypedLimit = 1 << 16;
// Room left in the type-ahead buffer.
std::size_t key_room();
// The host pointer is at x, y (clipped to the screen).
void host_pointer(int x, int y);
// Buttons went down / up. A button that goes down is reported by the next
// reading even when it is already up again by then.
void host_buttons_down(uint8_t mask);
void host_buttons_up(uint8_t mask);
// Buttons held for exactly one reading.
void host_click(uint8_t mask);

// The mouse driver's state, for the displays (pointer overlay) and tests.
const MouseState& mouse();
// Installs or removes the mouse driver (set from the settings at boot).
void set_mouse_present(bool present);

// ---- What the program reads ---------------------------------------------------

// Told of each input as the program takes it, before it acts on it: a
// keystroke taken from the type-ahead buffer (an extended key once, not as
// its two reads), and each button reading with what it reported. Keys left
// in the buffer and pointer motion no reading saw are never told.
class ReadObserver {
public:
    virtual ~ReadObserver() = default;
    virtual void key_read(KeyWord k) = 0;
    virtual void buttons_read(uint8_t buttons, int x, int y) = 0;
};
// Installs o (not owned); nullptr for none.
void observe_reads(ReadObserver* o);

// Keystrokes and button presses handed over from the host so far (pointer
// motion and releases not counted): a display tells by it whether the user
// did something while it waited.
uint64_t host_actions();

// Back to the state after power-on: empty buffer, driver present and reset,
// nothing held. For boot and tests.
void reset();

// Who hears of the program's waits and of its pointer: the display in use
// (display::set_active registers it). Without one a wait pauses briefly.
struct Observer {
    // The program waits for input and found nothing new: the observer shows
    // what changed, takes the host's events and blocks until input may be
    // there.
    void (*wait)() = nullptr;
    // The mouse pointer moved, or was shown or hidden.
    void (*pointer_changed)() = nullptr;
    // The program set the pointer's position (after pointer_changed).
    void (*pointer_set)() = nullptr;
};
void set_observer(const Observer& o);

}  // namespace pc::input
