// SPDX-License-Identifier: MIT
// The drives: which host directory each drive letter stands for, whether
// delete uses the trash, where the user's settings live, and the drive and
// directory the program starts in.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "pc/settings.h"

namespace pc::dos {

inline constexpr int kDrives = 26;

struct Config {
    std::array<std::string, kDrives> drives;  // host directory per drive, "" = unmapped
    std::string start_dir;                    // host directory the program started in
    // Delete moves files to the desktop's trash instead of unlinking them.
    // Off unless asked for, so that machines made for tests and benchmarks
    // never fill the user's trash; config_from_environment() turns it on.
    bool trash = false;
    // Host directory of the user's own settings files, outside every drive
    // ("" = none): $XDG_CONFIG_HOME/dirassist, by default ~/.config/dirassist.
    std::string config_dir;
    // The process never changes its working directory while the machine
    // runs (the program's case: it moves there before boot, never after). A
    // watch then moves it and back without looking where it is each time.
    bool fixed_working_dir = false;
};

// What the configuration is made of, as the process's environment gives it
// (nothing: the variable is not set).
struct ConfigSource {
    std::string start_dir;  // the directory the process was started in
    std::array<std::optional<std::string>, kDrives> drive_vars;  // DIRASSIST_DRIVE_<L>
    std::optional<std::string> trash;                            // DIRASSIST_TRASH
    std::optional<std::string> xdg_config_home, home;
};
// The settings' part of it (read once at boot), and the environment's now.
ConfigSource config_source(const Settings& s);
ConfigSource config_source_from_environment();

// DIRASSIST_DRIVE_<L> variables; C: is the start directory unless
// DIRASSIST_DRIVE_C is set (empty: unmapped); a relative directory is taken
// from the start directory. Delete uses the trash unless DIRASSIST_TRASH is
// "off" (or "0"). The settings directory follows XDG_CONFIG_HOME (when
// absolute), else HOME.
Config make_config(const ConfigSource& src);
Config config_from_settings(const Settings& s);
Config config_from_environment();

// The drives of a configuration that can be used: a drive mapped into a
// trash is not (a note says so), as erasing there would shuffle the trash.
std::array<std::string, kDrives> usable_drives(const Config& cfg);

// Where the program starts: the mapped drive whose directory holds the start
// directory (the deepest mapping when several do), with the host names of
// the start directory's path below that drive's directory in `comps`; when
// none holds it, the root of the
// lowest mapped drive from C: up (then A:, B:), and `held` is false.
struct StartPlace {
    int drive = 2;
    bool held = false;
    std::vector<std::string> comps;
};
StartPlace start_place(const std::array<std::string, kDrives>& drives, const std::string& start_dir);

}  // namespace pc::dos
