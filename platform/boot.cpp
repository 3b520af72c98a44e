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
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/headless.h"
#include "display/record.h"
#include "display/script.h"
#include "display/terminal.h"
#include "display/title.h"
#include "display/window.h"
#include "dos/machine.h"
#include "hooks.h"
#include "input/input.h"
#include "pc/pc.h"
#include "video/adapter.h"
#include "text/cp437.h"

namespace pc {
namespace {
// The title of the window or the terminal follows the screen at each wait
// (none headless, or with DIRASSIST_TITLE=off).
std::unique_ptr<display::TitleFollower> title_follower;

void follow_title() {
    if (!title_follower) return;
    if (auto t = title_follower->update(video::adapter())) display::active().set_title(*t);
}
}  // namespace
}  // namespace pc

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

std::vector<display::ScriptLine> read_script(const std::string& file) {
    std::string text;
    if (!read_file(file, &text)) fail("cannot read the script " + file + ": " + std::strerror(errno));
    auto parsed = display::parse_script(text, current_dir());
    if (parsed.error)
        fail("script " + file + ", line " + std::to_string(parsed.error->line) + ": " + parsed.error->message);
    return std::move(parsed.lines);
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

// DIRASSIST_RECORD=FILE: the session written as a script (display/record.h).
std::unique_ptr<display::Recorder> recorder;

void open_recording(const std::string& file) {
    std::string error;
    recorder = display::Recorder::create(file, &error);
    if (!recorder) fail("cannot record the session to " + file + ": " + error);
    input::observe_reads(recorder.get());
}

// The recording's header, once the drives are up.
void begin_recording(const Settings& s) {
    if (!recorder) return;
    dos::Machine& m = dos::machine();
    std::vector<std::pair<char, std::string>> drives;
    for (int d = 0; d < dos::kDrives; ++d) {
        const std::string root = std::string(1, static_cast<char>('A' + d)) + ":\\";
        if (!m.mapped(d)) continue;
        auto host = m.host_dir(root);
        drives.emplace_back(static_cast<char>('A' + d), host.ok() ? host.value : "(not ready)");
    }
    const int d = m.current_drive();
    const auto cwd = m.current_dir(d);
    // DOS names are code page 437; the file is UTF-8.
    std::string start = std::string(1, static_cast<char>('A' + d)) + ":\\";
    if (cwd.ok())
        for (unsigned char c : cwd.value) text::append_utf8(start, text::cp437_to_unicode(c));
    recorder->header(display::recording_header(drives, start, s.mouse));
}

std::unique_ptr<display::TitleFollower> make_title_follower() {
    return std::make_unique<display::TitleFollower>(
        [](const std::string& dir) -> std::optional<std::string> {
            auto r = dos::machine().host_dir(dir);
            if (!r.ok()) return std::nullopt;
            return r.value;
        },
        [](int drive) {
            auto r = dos::machine().current_dir(drive);
            return r.ok() ? std::string(1, static_cast<char>('A' + drive)) + ":\\" + r.value : std::string();
        });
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

// A script runs headless, unless a display is named as well: then the
// replay is shown there at a human pace. The window and the terminal show
// the title that follows the screen.
void install_display(const Settings& s) {
    reset_display();
    set_stop_work(on_the_way_out);
    if (!s.record.empty()) open_recording(s.record);
    if (s.script.empty()) {
        opened = open_display(s);
    } else {
        auto lines = read_script(s.script);
        if (s.display.empty())
            opened = new display::Headless(std::move(lines));
        else
            opened = new display::Headless(std::move(lines), std::unique_ptr<display::Display>(open_display(s)),
                                           s.replay_pause_ms);
    }
    if ((s.script.empty() || !s.display.empty()) && strcasecmp(s.title.c_str(), "off") != 0)
        title_follower = make_title_follower();
    display::set_wait_work(title_follower ? follow_title : nullptr);
    display::set_active(opened);
    exit_report_path = s.exit_report;
}

void reset_display() {
    input::observe_reads(nullptr);
    recorder.reset();
    display::set_wait_work(nullptr);
    title_follower.reset();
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
    begin_recording(s);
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
