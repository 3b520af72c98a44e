// SPDX-License-Identifier: MIT
// The real program in the terminal display on a pseudo-terminal of the
// test's own: every byte it writes is kept, so that what it asks of the
// terminal (its size, its modes) can be checked, and the terminal's size
// can be changed as a terminal emulator changes it.
#pragma once
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/tree.h"

namespace termtest {

class PtyRun {
public:
    // The program with C: at `drive`, TERM and the locale given, in a
    // terminal of cols x rows.
    PtyRun(const std::string& drive, const std::string& home, int cols, int rows,
           const std::string& term = "xterm-256color") {
        struct winsize ws {};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            for (const std::string& v : support::settings_to_clear()) ::unsetenv(v.c_str());
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("TERM", term.c_str(), 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("DIRASSIST_DISPLAY", "terminal", 1);
            ::setenv("DIRASSIST_DRIVE_C", drive.c_str(), 1);
            if (::chdir(drive.c_str()) != 0) ::_exit(126);
            ::execl(DIRASSIST_BINARY, DIRASSIST_BINARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PtyRun() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    // Reads until what the program wrote from byte `from` on holds `text`;
    // the offset just past it, or npos when it never comes (within a
    // deadline generous enough for slow sanitizer builds).
    size_t wait_output(const std::string& text, size_t from = 0, int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            if (const size_t at = out_.find(text, from); at != std::string::npos) return at + text.size();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return std::string::npos;
        }
    }
    void send(const std::string& bytes) { [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size()); }
    // The terminal takes a new size; the kernel tells the program.
    void resize(int cols, int rows) {
        struct winsize ws {};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    // The exit status once the program has ended (reading its output to the
    // end), -1 when it does not end in time.
    int wait_exit(int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (status_ < 0 && std::chrono::steady_clock::now() < end) {
            read_some(50);
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                while (read_some(0)) {
                }
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            }
        }
        return status_;
    }
    const std::string& output() const { return out_; }

private:
    bool read_some(int timeout_ms) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, timeout_ms) <= 0) return false;
        char buf[8192];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        out_.append(buf, static_cast<size_t>(n));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string out_;
};

}  // namespace termtest
