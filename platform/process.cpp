// SPDX-License-Identifier: MIT
// What lies below every part: the DOS console's way to the screen, the
// notes to the host, and the way the process ends. Any part may end the run
// (a script that ended, a window closed, a signal); what has to be done
// first is registered by the one that brought the parts up.
#include <cstdio>
#include <cstdlib>

#include "hooks.h"
#include "pc/dos.h"

namespace pc {
namespace {
void (*stop_work)() = nullptr;
void (*console)(const char*, std::size_t) = nullptr;
}  // namespace

void hooks::set_console(void (*write)(const char*, std::size_t)) { console = write; }

void hooks::console_write(const char* s, std::size_t n) {
    if (console) console(s, n);
    else std::fwrite(s, 1, n, stderr);
}

void set_stop_work(void (*work)()) { stop_work = work; }

void stop(int status) {
    // Once: a part that fails while the work is done ends the process at
    // once.
    static bool stopping = false;
    if (!stopping) {
        stopping = true;
        if (stop_work) stop_work();
        std::fflush(stdout);
        std::fflush(stderr);
    }
    std::exit(status);
}

void host_note(const char* text) {
    std::fprintf(stderr, "dirassist: %s\n", text ? text : "");
    std::fflush(stderr);
}

}  // namespace pc
