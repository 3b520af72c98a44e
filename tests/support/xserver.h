// SPDX-License-Identifier: MIT
// A virtual X server of its own for a test process, so that the real
// pointer moved by one test never crosses another test's window, and the
// desktop can have any size.
#pragma once
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

namespace testsupport {

class XServer {
public:
    // Starts Xvfb with a w x h screen and points DISPLAY at it; nullptr with
    // *error filled when it cannot be started.
    static std::unique_ptr<XServer> start(int w, int h, std::string* error) {
        int fds[2];
        if (::pipe(fds) != 0) {
            *error = "no pipe";
            return nullptr;
        }
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
            ::close(fds[0]);
            // Its notes on the display numbers it tried are no test output.
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::unique_ptr<XServer> x(new XServer(pid));
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            *error = "Xvfb did not start (is it installed?)";
            return nullptr;
        }
        x->display_ = ":" + number;
        ::setenv("DISPLAY", x->display_.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        return x;
    }
    ~XServer() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& display() const { return display_; }

private:
    explicit XServer(pid_t pid) : pid_(pid) {}
    pid_t pid_;
    std::string display_;
};

// Synthetic input through XTest on the current DISPLAY; false when xdotool
// failed.
inline bool xdotool(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Key presses as the keyboard makes them: XTest events of physical keys
// (X key codes), whatever the layout makes of them. The X libraries are
// opened at run time, as the program opens SDL.
class XKeyboard {
public:
    // nullptr with *error filled when libX11 or libXtst is missing or the
    // current DISPLAY does not answer.
    static std::unique_ptr<XKeyboard> open(std::string* error) {
        std::unique_ptr<XKeyboard> k(new XKeyboard);
        k->x11_ = ::dlopen("libX11.so.6", RTLD_NOW);
        k->xtst_ = ::dlopen("libXtst.so.6", RTLD_NOW);
        if (!k->x11_ || !k->xtst_) {
            *error = "libX11.so.6 or libXtst.so.6 is missing (libx11-6, libxtst6)";
            return nullptr;
        }
        k->open_ = reinterpret_cast<OpenFn>(::dlsym(k->x11_, "XOpenDisplay"));
        k->close_ = reinterpret_cast<CloseFn>(::dlsym(k->x11_, "XCloseDisplay"));
        k->sync_ = reinterpret_cast<SyncFn>(::dlsym(k->x11_, "XSync"));
        k->root_ = reinterpret_cast<RootFn>(::dlsym(k->x11_, "XDefaultRootWindow"));
        k->query_ = reinterpret_cast<QueryFn>(::dlsym(k->x11_, "XQueryPointer"));
        k->fake_ = reinterpret_cast<FakeFn>(::dlsym(k->xtst_, "XTestFakeKeyEvent"));
        if (!k->open_ || !k->close_ || !k->sync_ || !k->root_ || !k->query_ || !k->fake_) {
            *error = "the X libraries lack XTest";
            return nullptr;
        }
        k->display_ = k->open_(nullptr);
        if (!k->display_) {
            *error = "the X server does not answer";
            return nullptr;
        }
        return k;
    }
    ~XKeyboard() {
        if (display_) close_(display_);
    }
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // Presses the keys in order, holding each, and lets them go in reverse.
    void chord(std::initializer_list<unsigned> codes) {
        for (unsigned c : codes) fake_(display_, c, 1, 0);
        for (auto i = codes.end(); i != codes.begin();) fake_(display_, *--i, 0, 0);
        sync_(display_, 0);
    }
    // Whether NumLock is on (Mod2, where X keymaps put it).
    bool num_lock() {
        unsigned long root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        query_(display_, root_(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return (mask & 0x10) != 0;
    }

private:
    XKeyboard() = default;
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using SyncFn = int (*)(void*, int);
    using RootFn = unsigned long (*)(void*);
    using QueryFn = int (*)(void*, unsigned long, unsigned long*, unsigned long*, int*, int*, int*, int*,
                            unsigned*);
    using FakeFn = int (*)(void*, unsigned, int, unsigned long);
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    OpenFn open_ = nullptr;
    CloseFn close_ = nullptr;
    SyncFn sync_ = nullptr;
    RootFn root_ = nullptr;
    QueryFn query_ = nullptr;
    FakeFn fake_ = nullptr;
};

}  // namespace testsupport
