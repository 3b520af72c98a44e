// SPDX-License-Identifier: MIT
// The bytes a terminal sends, decoded into keystrokes, mouse reports and
// pasted text.
//
// Input is taken as whole sequences, never byte by byte: a control sequence
// (CSI: ESC [ with parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh and
// one final byte 40h-7Eh; SS3: ESC O and one byte; the strings OSC, DCS,
// APC, PM and SOS up to ST or BEL) is one unit. A unit that is a key the PC
// has gives that key's BIOS keystroke (modified keys as the PC's BIOS gives
// them, see pc_key); any other unit is dropped whole, so that a key the
// program does not know can never act as ESC followed by typed characters.
// ESC reaches the program only when nothing follows it within the escape
// delay; ESC and a letter in one burst is Alt+letter.
//
// The decoder knows the xterm encodings (modifiers as CSI 1;m A, CSI n;m ~,
// SS3 for application mode, the Linux console's CSI [ A for F1), and takes
// the sequences the terminal type declares (from the terminal database)
// before them, so that a terminal with sequences of its own is understood.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/keys.h"

namespace pc::input {

struct TerminalEvent {
    enum class Kind : uint8_t {
        key,     // `key` is the keystroke
        mouse,   // a press or release at (col, row), 0-based cells
        redraw,  // Ctrl+L: the screen is to be drawn again
    };
    Kind kind = Kind::key;
    KeyWord key = 0;
    int button = 0;  // report's button field: 0 left, 1 middle, 2 right, 3 release (X10); +32 motion, +64 wheel
    int col = 0, row = 0;
    bool press = true;
};

// The terminal database's key capabilities the decoder is told of, with the
// key and modifiers each stands for.
struct KeyCapability {
    const char* name;  // "kcuu1", "kf5", "kLFT", ...
    GreyKey key;
    unsigned mods;
};
std::span<const KeyCapability> key_capabilities();

class TerminalDecoder {
public:
    // A sequence the terminal type declares for a key (its terminal database
    // entry): taken before the built-in encodings. Sequences that do not
    // start with ESC are ignored (the control characters are fixed).
    void declare(std::string sequence, GreyKey key, unsigned mods = 0);
    // Mouse reports in the older X10 form (ESC [ M and three bytes) are
    // expected; without this ESC [ M is a sequence like any other. SGR
    // reports (ESC [ < b ; x ; y M or m) are always read.
    void expect_x10_mouse(bool on) { x10_mouse_ = on; }

    // Bytes as they came from the terminal.
    void feed(std::string_view bytes);
    // What the bytes fed so far make. `timed_out` says that the escape delay
    // has passed with no further byte: a sequence still incomplete is then
    // ended (a lone ESC, Alt+letter, or dropped).
    std::vector<TerminalEvent> take(bool timed_out = false);
    // Bytes held back as the start of a sequence that may go on.
    bool pending() const { return !buf_.empty(); }
    // Inside a bracketed paste.
    bool pasting() const { return pasting_; }

    // How many units were dropped (unknown sequences, characters the code
    // page lacks, controls inside a paste), for tests and diagnostics.
    std::size_t dropped() const { return dropped_; }

private:
    // One unit at the start of buf_: its length, or 0 when incomplete.
    std::size_t unit(bool timed_out, std::vector<TerminalEvent>& out);
    std::size_t escape(bool timed_out, std::vector<TerminalEvent>& out);
    std::size_t escape_at(std::size_t at, unsigned mods, bool timed_out, std::vector<TerminalEvent>& out);
    std::size_t csi(std::size_t start, unsigned mods, bool timed_out, std::vector<TerminalEvent>& out);
    std::size_t ss3(std::size_t at, unsigned mods, bool timed_out, std::vector<TerminalEvent>& out);
    std::size_t string(std::size_t start, bool timed_out);
    std::size_t text(bool timed_out, std::vector<TerminalEvent>& out);
    void key(KeyWord k, std::vector<TerminalEvent>& out);
    void grey(GreyKey g, unsigned mods, std::vector<TerminalEvent>& out);

    std::string buf_;
    std::string_view buf_view_;  // the bytes not yet decoded, while take() runs
    std::vector<std::pair<std::string, std::pair<GreyKey, unsigned>>> declared_;
    bool x10_mouse_ = false;
    bool pasting_ = false;
    bool skipping_ = false;   // inside an overlong sequence (in_string_: a string), up to its end
    bool in_string_ = false;
    std::size_t dropped_ = 0;
};

}  // namespace pc::input
