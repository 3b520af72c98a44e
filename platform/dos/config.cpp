// SPDX-License-Identifier: MIT
#include "dos/config.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/hostops.h"
#include "dos/trash.h"
#include "pc/dos.h"

namespace pc::dos {

// Turns the settings into a drive table and finds where on it the program starts. Settings are
// first narrowed to a ConfigSource, in which an unset variable stays distinct from an empty one,
// and make_config alone applies the defaults and path rules. usable_drives and start_place then
// work on the resulting table, and they look at the host's file system where make_config only
// handles strings. No state is kept between calls.
ConfigSource config_source(const Settings& s) {
    ConfigSource c;
    c.start_dir = s.start_dir;
    c.drive_vars = s.drives;
    c.trash = s.trash;
    c.xdg_config_home = s.xdg_config_home;
    c.home = s.home;
    return c;
}

ConfigSource config_source_from_environment() { return config_source(settings_from_environment()); }

Config make_config(const ConfigSource& src) {
    Config c;
    c.start_dir = src.start_dir;
    // C: is the start directory unless DIRASSIST_DRIVE_C says otherwise (an
    // empty value leaves it unmapped), so mapping a further drive keeps C:.
    c.drives[2] = c.start_dir;
    for (int i = 0; i < kDrives; ++i) {
        if (!src.drive_vars[i]) continue;
        std::string p = *src.drive_vars[i];
        // With start directory /home/u, "games" becomes /home/u/games. An empty value must skip
        // the prefix, or it would map the start directory instead of unmapping the drive.
        if (!p.empty() && p[0] != '/') p = c.start_dir + "/" + p;
        c.drives[i] = p;
    }
    const auto& t = src.trash;
    // Unset or empty leaves the trash on; "off" matches in any case.
    c.trash = !(t && (::strcasecmp(t->c_str(), "off") == 0 || *t == "0"));
    // A relative XDG_CONFIG_HOME is not taken (it would depend on where the
    // program was started), as the desktop's base directory rules say.
    const auto& xdg = src.xdg_config_home;
    const auto& home = src.home;
    // A relative or empty value falls through to HOME; if that fails too, config_dir stays empty.
    if (xdg && !xdg->empty() && (*xdg)[0] == '/') c.config_dir = *xdg + "/dirassist";
    else if (home && !home->empty() && (*home)[0] == '/') c.config_dir = *home + "/.config/dirassist";
    return c;
}

Config config_from_settings(const Settings& s) {
    Config c = make_config(config_source(s));
    c.fixed_working_dir = true;  // the program's machine
    return c;
}

Config config_from_environment() { return make_config(config_source_from_environment()); }

// Clears drives in a copy, so cfg keeps the mapping as configured.
std::array<std::string, kDrives> usable_drives(const Config& cfg) {
    std::array<std::string, kDrives> drives = cfg.drives;
    for (int d = 0; d < kDrives; ++d)
        if (!drives[d].empty() && host::within_trash(drives[d])) {
            host_note((std::string("drive ") + static_cast<char>('A' + d) + ": (" + drives[d] +
                       ") lies in a trash and is not used").c_str());
            drives[d].clear();
        }
    return drives;
}

StartPlace start_place(const std::array<std::string, kDrives>& drives, const std::string& start_dir) {
    StartPlace p;
    const std::string start = host::real_path(start_dir);
    std::size_t best_len = 0;
    std::string best_root;
    // An unresolvable start directory skips the search and takes the fallback below.
    for (int d = 0; d < kDrives && !start.empty(); ++d) {
        if (drives[d].empty()) continue;
        const std::string root = host::real_path(drives[d]);
        if (root.empty()) continue;
        // The slash test stops /home/al from holding /home/alice. Root "/" needs its own case, as
        // the character after it is no slash.
        bool holds = start == root || root == "/" ||
                     (start.size() > root.size() && start.compare(0, root.size(), root) == 0 &&
                      start[root.size()] == '/');
        // Strictly longer, so of two letters for one directory the lower wins.
        if (holds && (!p.held || root.size() > best_len)) {
            p.drive = d;
            p.held = true;
            best_len = root.size();
            best_root = root;
        }
    }
    if (p.held) {
        const std::string rest = start.size() > best_root.size() ? start.substr(best_root.size()) : "";
        for (std::size_t pos = 0; pos < rest.size();) {
            // Under root "/" the rest has no leading slash, otherwise it has one; skipping slashes
            // serves both.
            if (rest[pos] == '/') { ++pos; continue; }
            std::size_t end = rest.find('/', pos);
            if (end == std::string::npos) end = rest.size();
            p.comps.push_back(rest.substr(pos, end - pos));
            pos = end;
        }
        return p;
    }
    for (int i = 0; i < kDrives; ++i) {
        const int d = (i + 2) % kDrives;  // C: .. Z:, then A:, B:
        if (!drives[d].empty()) { p.drive = d; break; }
    }
    // With nothing mapped, drive keeps its default of 2 (C:).
    return p;
}

}  // namespace pc::dos
