// SPDX-License-Identifier: MIT
#include "pc/settings.h"

#include <limits.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>

namespace pc {
namespace {

// Keeps unset apart from set but empty: an unset name gives nullopt, a name set to nothing gives
// an empty string. The text is copied, so a later change to the environment leaves it alone.
std::optional<std::string> variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

std::string value(const char* name) { return variable(name).value_or(""); }

// The host directory the process started in; "" when it cannot be told.
std::string start_directory() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

// A static inside the function is built at the first call, so code that runs during static
// initialisation can ask for settings too.
std::optional<Settings>& slot() {
    static std::optional<Settings> s;
    return s;
}

}  // namespace

Settings settings_from_environment() {
    Settings s;
    s.start_dir = start_directory();
    for (int i = 0; i < static_cast<int>(s.drives.size()); ++i)
        s.drives[i] = variable(("DIRASSIST_DRIVE_" + std::string(1, static_cast<char>('A' + i))).c_str());
    s.trash = variable("DIRASSIST_TRASH");
    s.xdg_config_home = variable("XDG_CONFIG_HOME");
    s.home = variable("HOME");
    s.adapter = value("DIRASSIST_ADAPTER");
    // Unset reads as "", which differs from "none", so the mouse stays on unless switched off in
    // any letter case.
    s.mouse = ::strcasecmp(value("DIRASSIST_MOUSE").c_str(), "none") != 0;
    s.script = value("DIRASSIST_SCRIPT");
    s.exit_report = value("DIRASSIST_EXIT_REPORT");
    s.display = value("DIRASSIST_DISPLAY");
    s.scale = value("DIRASSIST_SCALE");
    s.record = value("DIRASSIST_RECORD");
    s.title = value("DIRASSIST_TITLE");
    const std::string pause = value("DIRASSIST_REPLAY_PAUSE");
    char* end = nullptr;
    const long ms = std::strtol(pause.c_str(), &end, 10);
    // The whole text must be a number: "250" is taken, "250ms" and "70000" leave the field's
    // default. The range test comes before the cast, so an overflowing value is refused, not cut
    // down.
    if (!pause.empty() && *end == '\0' && ms >= 0 && ms <= 60000) s.replay_pause_ms = static_cast<int>(ms);
    return s;
}

// The environment is read once, at the first call after start or reset_settings(), unless
// install_settings() filled the slot first. A reset ends the life of the object behind earlier
// references.
const Settings& settings() {
    auto& s = slot();
    if (!s) s = settings_from_environment();
    return *s;
}

const Settings& install_settings(Settings s) { return *(slot() = std::move(s)); }

void reset_settings() { slot().reset(); }

}  // namespace pc
