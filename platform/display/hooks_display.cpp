// Bringing the machine up: the mouse driver from the settings, and the
// display the run is shown on (a script's headless display, the window or
// the terminal).
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "display/display.h"
#include "display/headless.h"
#include "display/script.h"
#include "display/terminal.h"
#include "display/window.h"
#include "hooks.h"
#include "input/input.h"
#include "pc/pc.h"
#include "video/adapter.h"

namespace pc::hooks {
void screen_changed() { display::active().screen_changed(); }
void wait_for_input() { display::active().wait(); }
void pointer_changed() { display::active().pointer_changed(); }
void pointer_set() { display::active().pointer_set(); }
void catch_up() { display::active().catch_up(); }
}  // namespace pc::hooks

namespace pc {
namespace {

display::Display* booted = nullptr;

void close_display() {
    display::Display* d = booted;
    booted = nullptr;
    display::set_active(nullptr);
    delete d;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "dirassist: %s\n", message.c_str());
    std::exit(display::kStatusBadScript);
}

std::string current_dir() {
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size())) return ".";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// DIRASSIST_EXIT_REPORT=FILE: when the run ends, FILE receives the state a
// user would find at the DOS prompt afterwards: the current drive and
// directory, the video mode and the screen read back as text.
std::string exit_report_path;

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

display::Display* open_script(const char* file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(std::string("cannot read the script ") + file + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = display::parse_script(text.str(), current_dir());
    if (parsed.error)
        fail(std::string("script ") + file + ", line " + std::to_string(parsed.error->line) + ": " +
             parsed.error->message);
    return new display::Headless(std::move(parsed.lines));
}

// DIRASSIST_DISPLAY=window|terminal picks the display; without it the
// window when a display server answers, else the terminal when standard
// input and output are one.
display::Display* open_display() {
    const char* choice = std::getenv("DIRASSIST_DISPLAY");
    const bool chosen = choice && *choice;
    std::string window_error, terminal_error;
    if (!chosen || strcasecmp(choice, "window") == 0) {
        if (auto w = display::Window::open(&window_error)) return w.release();
        if (chosen) fail("no display server reachable to open the window (" + window_error + ")");
    }
    if (!chosen || strcasecmp(choice, "terminal") == 0) {
        if (auto t = display::Terminal::open(&terminal_error)) return t.release();
        if (chosen) fail("cannot show the screen in the terminal (" + terminal_error + ")");
    }
    if (chosen) fail(std::string("DIRASSIST_DISPLAY=") + choice + " is neither window nor terminal");
    fail("no display server reachable to open the window (" + window_error +
         ") and no terminal to show the screen in (" + terminal_error +
         "): run it in a terminal, or from a script with DIRASSIST_SCRIPT=FILE");
}

}  // namespace

void boot() {
    if (booted) return;
    const char* mouse = std::getenv("DIRASSIST_MOUSE");
    input::reset();
    input::set_mouse_present(!(mouse && strcasecmp(mouse, "none") == 0));

    const char* script = std::getenv("DIRASSIST_SCRIPT");
    if (script && *script) {
        booted = open_script(script);
    } else {
        booted = open_display();
    }
    display::set_active(booted);
    std::atexit(close_display);
    if (const char* report = std::getenv("DIRASSIST_EXIT_REPORT"); report && *report) {
        exit_report_path = report;
        // The machine and the adapter must outlive the report: made before
        // it is registered, they are destroyed only after it has run.
        _getdrive();
        video::adapter();
        std::atexit(write_exit_report);
    }
}

}  // namespace pc
