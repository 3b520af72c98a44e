// SPDX-License-Identifier: MIT
// A virtual X server of its own for a test process, so that the real
// pointer moved by one test never crosses another test's window, and the
// desktop can have any size.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

}  // namespace testsupport
