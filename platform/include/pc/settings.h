// SPDX-License-Identifier: MIT
// What the host environment and the command line ask of the emulated PC,
// read once when the machine boots and handed to each part as it is brought
// up. The DOS
// program's own environment is another thing: its getenv() (COMSPEC and
// the rest) answers from the host environment as it is at the call.
#pragma once
#include <array>
#include <optional>
#include <string>

namespace pc {

struct Settings {
    // DOS (nothing: the variable is not set): the host directory the program
    // started in, DIRASSIST_DRIVE_<L>, DIRASSIST_TRASH, and XDG_CONFIG_HOME
    // and HOME, which place the user's settings files. dos::make_config says
    // what they mean.
    std::string start_dir;
    std::array<std::optional<std::string>, 26> drives;
    std::optional<std::string> trash, xdg_config_home, home;
    // The video adapter (DIRASSIST_ADAPTER: vga, ega, cga, none).
    std::string adapter;
    // The mouse driver is installed unless DIRASSIST_MOUSE is "none".
    bool mouse = true;
    // The display: a script run headless (DIRASSIST_SCRIPT), the exit
    // report (DIRASSIST_EXIT_REPORT), the display chosen (DIRASSIST_DISPLAY)
    // and the window's scale (DIRASSIST_SCALE); "" = not set.
    std::string script, exit_report, display, scale;
    // The session recording (DIRASSIST_RECORD=FILE), the title the window
    // and the terminal show ("off": left alone, DIRASSIST_TITLE), and the
    // pause before each input of a replay shown on a display, in
    // milliseconds (DIRASSIST_REPLAY_PAUSE, 0 to 60000; default 500).
    std::string record, title;
    int replay_pause_ms = 500;
};

// The settings of the environment as it is now.
Settings settings_from_environment();

// The settings the machine runs with: those boot() installed, or, before
// that (tests, benchmarks), the environment read at the first use.
const Settings& settings();
const Settings& install_settings(Settings s);
// Forgets them: the next use reads the environment again.
void reset_settings();

}  // namespace pc
