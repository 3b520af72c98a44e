// SPDX-License-Identifier: MIT
// Where the emulated screen is shown and where input comes from: the SDL
// window, the terminal the program runs in, or the headless script display.
// The program never knows which. The display in use is the observer of the
// adapter's changes and of the input's waits (set_active registers it).
#pragma once
#include <string>

namespace pc::display {

class Display {
public:
    virtual ~Display() = default;
    // The program waits for input and found nothing new: show what changed,
    // take the host's events, and block briefly until input may be there
    // (the script display runs its next lines instead).
    virtual void wait() = 0;
    // The adapter changed pixels or the palette.
    virtual void screen_changed() {}
    // The mouse pointer moved, or was shown or hidden.
    virtual void pointer_changed() {}
    // The program set the pointer's position (after pointer_changed): a
    // display whose host pointer drives the mouse moves it there too.
    virtual void pointer_set() {}
    // The program is busy (a DOS call): show changes that screen_changed held
    // back, once the throttle allows, so the last picture before long work is
    // seen.
    virtual void catch_up() {}
    // The title the window or the terminal shows for the screen (UTF-8); a
    // display without a title ignores it.
    virtual void set_title(const std::string& /*title*/) {}
    // A pause of a replay shown to the user: show what changed and take the
    // host's events for `ms` milliseconds (0: only those already there),
    // without blocking longer. True when the user typed a key or pressed a
    // button meanwhile.
    virtual bool pause(int /*ms*/) { return false; }
};

// The display in use. Before one is installed this is a display that shows
// nothing and only pauses briefly in wait().
Display& active();
// Installs d (not owned); nullptr goes back to the idle display.
void set_active(Display* d);
// Work done at each of the program's waits before the display's own (the
// title that follows the screen); nullptr for none.
void set_wait_work(void (*work)());

}  // namespace pc::display
