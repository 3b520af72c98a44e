// SPDX-License-Identifier: MIT
// The terminal display: the emulated screen shown cell for cell in the
// terminal the program runs in (through ncurses), with the terminal's keys
// and mouse reports as the PC's keyboard and mouse.
//
// Each text cell shows what the adapter's text layer holds for it: the
// character and colours it was written in, and the lines drawn through it
// (terminal_cells.h). Only cells the adapter changed are looked at again and
// drawn, at the program's waits
// and at most every 20 ms during long work. A terminal with fewer rows than
// the screen (but at least kLeastRows) shows a view of the screen that
// follows the row being worked on. Input is read here and decoded as whole
// sequences (terminal_keys.h); ncurses only draws. A wait blocks in poll() on the
// terminal and on a pipe the signal handlers write to, so a program waiting
// for a key uses no CPU. While the display runs, the process's standard
// error (when it is the terminal) is kept aside and written out once the
// terminal is restored, so messages neither garble the screen nor get lost.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/terminal_cells.h"
#include "display/terminal_keys.h"

struct screen;  // ncurses' SCREEN

namespace pc::display {

// The one line shown while the terminal is smaller than the screen's text.
std::string too_small_line(int need_cols, int need_rows, int cols, int rows);

class Terminal final : public Display {
public:
    // Takes over the terminal on standard input and output; nullptr with
    // *error filled when there is none or it cannot be driven.
    static std::unique_ptr<Terminal> open(std::string* error);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void wait() override;
    void screen_changed() override;
    void pointer_changed() override;
    void catch_up() override;
    void set_title(const std::string& title) override;
    bool pause(int ms) override;

private:
    enum class Depth { mono, basic8, basic16, palette256, direct };
    Terminal() = default;

    void draw();
    void draw_cell(int col, int row, const CellLook& look);
    int colour_pair(uint32_t fg, uint32_t bg, bool* bold);
    void declare_keys();
    int view_top(int view_rows) const;
    void ask_to_grow(int need_cols, int need_rows);
    bool read_input();
    bool take_mouse(const input::TerminalEvent& e);
    void block(int timeout_ms = -1);
    void handle_signals();
    void resize();
    void suspend();
    void full_redraw();

    // The fewest rows a terminal may have: a screen of more rows is shown as
    // a view of this many that follows the row being worked on.
    static constexpr int kLeastRows = 24;

    screen* screen_ = nullptr;
    input::TerminalDecoder keys_;
    bool utf8_ = true;                        // the locale's encoding is UTF-8
    Depth depth_ = Depth::mono;
    bool dirty_ = true;
    bool redraw_all_ = true;
    bool too_small_ = false;
    std::string too_small_shown_;             // the line asking for a larger terminal
    int64_t last_draw_ms_ = -1000;
    int cols_ = 0, rows_ = 0, cell_h_ = 16;   // the emulated screen's text size
    int width_ = 0, height_ = 0;              // and its pixels
    int view_rows_ = 0, top_ = 0;             // the rows of the screen the terminal shows
    int asked_cols_ = 0, asked_rows_ = 0;     // the size the terminal was asked to grow to
    std::vector<bool> recompute_;             // per cell: its look is to be made again
    std::array<uint32_t, 256> rgb_{};
    std::vector<CellLook> looks_;             // per cell, without the pointer
    std::vector<CellLook> shown_;             // per cell, as on the terminal
    std::vector<bool> shown_valid_;
    std::vector<std::pair<uint64_t, int>> pairs_;  // fg << 32 | bg -> colour pair
};

}  // namespace pc::display
