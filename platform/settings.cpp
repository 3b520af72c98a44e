#include "settings.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

std::string value(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::optional<Settings>& slot() {
    static std::optional<Settings> s;
    return s;
}

}  // namespace

Settings settings_from_environment() {
    Settings s;
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) s.start_dir = buf;
    for (int i = 0; i < static_cast<int>(s.drives.size()); ++i) {
        std::string var = "DIRASSIST_DRIVE_";
        var += static_cast<char>('A' + i);
        if (const char* v = std::getenv(var.c_str())) s.drives[i] = v;
    }
    const std::string trash = value("DIRASSIST_TRASH");
    s.trash = !(::strcasecmp(trash.c_str(), "off") == 0 || trash == "0");
    // A relative XDG_CONFIG_HOME is not taken (it would depend on where the
    // program was started), as the desktop's base directory rules say.
    const std::string xdg = value("XDG_CONFIG_HOME"), home = value("HOME");
    if (!xdg.empty() && xdg[0] == '/') s.config_dir = xdg + "/dirassist";
    else if (!home.empty() && home[0] == '/') s.config_dir = home + "/.config/dirassist";
    s.adapter = value("DIRASSIST_ADAPTER");
    s.mouse = ::strcasecmp(value("DIRASSIST_MOUSE").c_str(), "none") != 0;
    s.script = value("DIRASSIST_SCRIPT");
    s.exit_report = value("DIRASSIST_EXIT_REPORT");
    s.display = value("DIRASSIST_DISPLAY");
    s.scale = value("DIRASSIST_SCALE");
    return s;
}

const Settings& settings() {
    auto& s = slot();
    if (!s) s = settings_from_environment();
    return *s;
}

const Settings& install_settings(Settings s) { return *(slot() = std::move(s)); }

void reset_settings() { slot().reset(); }

}  // namespace pc
