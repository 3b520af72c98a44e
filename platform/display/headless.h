// SPDX-License-Identifier: MIT
// The headless display: no window; the program is fed from a script, and the
// script's dumps and checks read the adapter's framebuffer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/script.h"

namespace pc::display {

// Exit statuses of a scripted run besides the program's own.
constexpr int kStatusBadScript = 2;    // malformed line, or a dump that cannot be written
constexpr int kStatusScriptEnded = 3;  // the program waits and the script has no line left
constexpr int kStatusMismatch = 4;     // an expect line read something else
constexpr int kStatusStopped = 5;      // the user stopped a replay shown to them

class Headless final : public Display {
public:
    explicit Headless(std::vector<ScriptLine> lines) : lines_(std::move(lines)) {}
    // A replay shown to the user on another display (the window, the
    // terminal) at a human pace: each input `pace_ms` after the previous
    // wait, and a key or a button the user presses meanwhile stops the run.
    Headless(std::vector<ScriptLine> lines, std::unique_ptr<Display> shown, int pace_ms)
        : lines_(std::move(lines)), shown_(std::move(shown)), pace_ms_(pace_ms) {}
    ~Headless() override;

    // Runs the output lines due now and hands over the next input. Ends the
    // process when the script is used up or a check fails. A key line longer
    // than the type-ahead buffer is handed over as the program drains the
    // buffer; when the program waits again without having taken a key, the
    // rest of the line is lost, as keys typed into a full buffer are.
    void wait() override;
    void screen_changed() override;
    void pointer_changed() override;
    void pointer_set() override;
    void catch_up() override;
    void set_title(const std::string& title) override;

private:
    void pace(const ScriptLine& next);
    void continue_keys();
    void run_output(const ScriptLine& l);
    void apply_input(const ScriptLine& l);

    std::vector<ScriptLine> lines_;
    std::size_t next_ = 0;
    const ScriptLine* typing_ = nullptr;  // a key line not yet all in the buffer
    long typed_ = 0;                      // keystrokes of it handed over so far
    std::unique_ptr<Display> shown_;      // where a replay is shown; null headless
    int pace_ms_ = 0;
};

}  // namespace pc::display
