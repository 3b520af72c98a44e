// SPDX-License-Identifier: MIT
// What the window costs, under an X server (e.g. xvfb-run -a -s "-screen 0
// 1920x1080x24" build/window_bench): CPU for 1,000 pointer motions sent
// through XTest (xdotool) while the program waits for the mouse, the time to
// present one changed frame (the whole screen, and one text row), CPU while
// idle with the text cursor on, and the peak RSS of the run.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "display/window.h"
#include "input/input.h"
#include "pc/conio.h"
#include "pc/graph.h"
#include "pc/regs.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

pc::REGS mouse(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    pc::REGS r{};
    r.x.ax = ax;
    r.x.cx = cx;
    r.x.dx = dx;
    pc::int86(0x33, &r, &r);
    return r;
}

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

void text(short row, const char* s) {
    pc::_settextposition(row, 1);
    for (; *s; ++s) {
        pc::REGS r{};
        r.h.ah = 0x0E;
        r.h.al = static_cast<uint8_t>(*s);
        r.h.bl = 15;
        pc::int86(0x10, &r, &r);
    }
}

void screen(int colour) {
    pc::_setcolor(static_cast<short>(colour));
    pc::_rectangle(pc::_GFILLINTERIOR, 0, 0, 639, 479);
    pc::_settextcolor(15);
    for (short row = 1; row <= 29; row += 2)
        text(row, "C:\\DOS\\FILES   COMMAND.COM   12345  01-01-90   12:00p   <DIR>");
}

}  // namespace

int main() {
    std::string error;
    auto win = pc::display::Window::open(&error);
    if (!win) {
        std::fprintf(stderr, "window_bench: no window: %s\n", error.c_str());
        return 1;
    }
    pc::display::set_active(win.get());
    pc::_setvideomode(pc::_VRES16COLOR);
    screen(1);
    mouse(0);
    mouse(1);
    for (int i = 0; i < 20; ++i) win->wait();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(win->sdl_window(), &wx, &wy);
    SDL_GetWindowSize(win->sdl_window(), &ww, &wh);
    std::printf("window %d x %d\n", ww, wh);

    // 1,000 motions at 250 per second, the program reading the mouse as its
    // main loop does (each reading with nothing new waits for input).
    constexpr int kMotions = 1000;
    std::vector<std::string> args{"xdotool"};
    for (int i = 0; i < kMotions; ++i) {
        args.insert(args.end(), {"mousemove", std::to_string(wx + 50 + (i * 7) % (ww - 100)),
                                 std::to_string(wy + 50 + (i * 3) % (wh - 100)), "sleep", "0.004"});
    }
    double cpu0 = cpu_seconds();
    auto t0 = Clock::now();
    const pid_t child = spawn(args);
    if (child < 0) {
        std::fprintf(stderr, "window_bench: cannot start xdotool\n");
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) mouse(3);
    for (auto t = Clock::now(); ms_since(t) < 100;) mouse(3);
    const double motion_cpu = cpu_seconds() - cpu0;
    const pc::REGS at = mouse(3);
    const int last = kMotions - 1;
    if (at.x.cx != (50 + (last * 7) % (ww - 100)) * 640 / ww || at.x.dx != (50 + (last * 3) % (wh - 100)) * 480 / wh)
        std::printf("(the pointer did not arrive: the driver has %d, %d)\n", at.x.cx, at.x.dx);
    const double motion_wall = ms_since(t0) / 1000.0;
    std::printf("motion: %.3f s CPU per 1000 pointer motions (%.2f s wall; %.1f %% of a CPU)\n",
                motion_cpu, motion_wall, 100.0 * motion_cpu / motion_wall);

    // One changed frame: the whole screen, then one text row.
    constexpr int kFrames = 100;
    double full_ms = 0, row_ms = 0;
    for (int i = 0; i < kFrames; ++i) {
        screen(1 + i % 2);
        auto t = Clock::now();
        win->present();
        full_ms += ms_since(t);
        text(5, i % 2 ? "SOME.TXT" : "FILE.DAT");
        t = Clock::now();
        win->present();
        row_ms += ms_since(t);
    }
    std::printf("present: %.3f ms for a changed full frame, %.3f ms for one changed text row\n",
                full_ms / kFrames, row_ms / kFrames);

    // Idle at a prompt, with the text cursor off and on.
    pc::_settextposition(10, 10);
    for (short cursor : {0, 1}) {
        pc::_displaycursor(cursor);
        cpu0 = cpu_seconds();
        t0 = Clock::now();
        while (ms_since(t0) < 3000) win->wait();
        std::printf("idle: %.2f %% of a CPU with the text cursor %s\n",
                    100.0 * (cpu_seconds() - cpu0) / (ms_since(t0) / 1000.0), cursor ? "on" : "off");
    }

    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak RSS: %.1f MB\n", static_cast<double>(u.ru_maxrss) / 1024.0);
    pc::display::set_active(nullptr);
    return 0;
}
