// SPDX-License-Identifier: MIT
// Bringing the machine up and down: the settings read once, each part
// installed from them (the keyboard and mouse, the adapter, the display the
// run is shown on, the DOS machine), and what the process does on its way
// out. The one part that knows every other.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "display/display.h"
#include "display/headless.h"
#include "display/script.h"
#include "display/terminal.h"
#include "display/window.h"
#include "hooks.h"
#include "input/input.h"
#include "pc/pc.h"
#include "video/adapter.h"

namespace pc {
namespace {

bool booted = false;
display::Display* opened = nullptr;

// DIRASSIST_EXIT_REPORT=FILE: when the run ends, FILE receives the state a
// user would find at the DOS prompt afterwards: the current drive and
// directory, the video mode and the screen read back as text.
std::string exit_report_path;

[[noreturn]] void fail(const std::string& message) {
    host_note(message.c_str());
    stop(display::kStatusBadScript);
}

std::string current_dir() {
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size())) return ".";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

void write_exit_report() {
    std::ofstream out(exit_report_path, std::ios::binary | std::ios::trunc);
    if (!out) return;
    char cwd[80] = "";
    if (!_getdcwd(0, cwd, sizeof cwd)) std::strcpy(cwd, "?");
    out << "drive " << static_cast<char>('A' + _getdrive() - 1) << ":\n";
    out << "directory " << cwd << "\n";
    out << "mode " << video::adapter().mode().number << "\n";
    out << "screen\n";
    for (const std::string& line : hooks::screen_text()) out << line << "\n";
}

// The whole file; false with errno set when it cannot be opened or read.
// (C stdio: a stream of the C++ library would build its locale first.)
bool read_file(const std::string& path, std::string* text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text->append(buf, n);
    const bool failed = std::ferror(f);
    const int error = errno;
    std::fclose(f);
    errno = error;
    return !failed;
}

display::Display* open_script(const std::string& file) {
    std::string text;
    if (!read_file(file, &text)) fail("cannot read the script " + file + ": " + std::strerror(errno));
    auto parsed = display::parse_script(text, current_dir());
    if (parsed.error)
        fail("script " + file + ", line " + std::to_string(parsed.error->line) + ": " + parsed.error->message);
    return new display::Headless(std::move(parsed.lines));
}

// DIRASSIST_DISPLAY=window|terminal picks the display; without it the
// window when a display server answers, else the terminal when standard
// input and output are one.
display::Display* open_display(const Settings& s) {
    const std::string& choice = s.display;
    const bool chosen = !choice.empty();
    std::string window_error, terminal_error;
    if (!chosen || strcasecmp(choice.c_str(), "window") == 0) {
        if (auto w = display::Window::open(&window_error, s)) return w.release();
        if (chosen) fail("no display server reachable to open the window (" + window_error + ")");
    }
    if (!chosen || strcasecmp(choice.c_str(), "terminal") == 0) {
        if (auto t = display::Terminal::open(&terminal_error)) return t.release();
        if (chosen) fail("cannot show the screen in the terminal (" + terminal_error + ")");
    }
    if (chosen) fail("DIRASSIST_DISPLAY=" + choice + " is neither window nor terminal");
    fail("no display server reachable to open the window (" + window_error +
         ") and no terminal to show the screen in (" + terminal_error +
         "): run it in a terminal, or from a script with DIRASSIST_SCRIPT=FILE");
}

}  // namespace

namespace {

// What the process does on its way out (see pc::stop).
void on_the_way_out() {
    if (!exit_report_path.empty()) write_exit_report();
    hooks::reset_display();
    hooks::end_dos();
    // The program's screen is laid out for 640 x 480: in another mode
    // rows run off the screen and a list's highlight stands away from
    // its entry. It is drawn as it is, and said once, here.
    if (const video::ModeInfo* m = video::adapter().other_graphics_mode())
        std::fprintf(stderr,
                     "dirassist: the screen was shown in video mode %d (%d x %d); it is laid out for 640 x 480, "
                     "so parts of it ran off the screen\n",
                     m->number, m->width, m->height);
}

}  // namespace

namespace hooks {

void install_display(const Settings& s) {
    reset_display();
    set_stop_work(on_the_way_out);
    opened = s.script.empty() ? open_display(s) : open_script(s.script);
    display::set_active(opened);
    exit_report_path = s.exit_report;
}

void reset_display() {
    display::Display* d = opened;
    opened = nullptr;
    exit_report_path.clear();
    display::set_active(nullptr);
    delete d;
}

}  // namespace hooks

void boot() { boot(settings_from_environment()); }

void boot(Settings settings) {
    if (booted) return;
    booted = true;
    const Settings& s = install_settings(std::move(settings));
    set_stop_work(on_the_way_out);
    hooks::install_input(s);
    hooks::install_video(s);
    hooks::install_display(s);
    hooks::install_dos(s);
}

void reset_for_tests() {
    hooks::reset_display();
    hooks::reset_dos();
    hooks::reset_video();
    hooks::reset_input();
    reset_settings();
    set_stop_work(on_the_way_out);
    booted = false;
}

}  // namespace pc
