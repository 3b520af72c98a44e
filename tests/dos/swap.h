// SPDX-License-Identifier: MIT
// A helper process that swaps two entries (renameat2 RENAME_EXCHANGE) at the
// moment the program works: it watches a directory with inotify and swaps
// on each event it sees, so the swap lands between the program's lookup and
// what it does with what it found.
#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace dostest {

inline int exchange(const std::string& a, const std::string& b) {
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(),
                                      RENAME_EXCHANGE));
}

class Swapper {
public:
    // Watches `watch` for `mask`; on each batch of events swaps `a` and `b`,
    // `times` times (0: until stopped). Returns once the watch is in place.
    Swapper(const std::string& watch, uint32_t mask, const std::string& a, const std::string& b,
            int times) {
        int p[2];
        if (::pipe(p) < 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(p[0]);
            int in = ::inotify_init1(IN_CLOEXEC);
            bool ok = in >= 0 && ::inotify_add_watch(in, watch.c_str(), mask) >= 0;
            char c = ok ? 1 : 0;
            if (::write(p[1], &c, 1) != 1 || !ok) ::_exit(2);
            ::close(p[1]);
            alignas(struct inotify_event) char buf[4096];
            for (int n = 0; times == 0 || n < times;) {
                if (::read(in, buf, sizeof buf) <= 0) ::_exit(3);
                if (exchange(a, b) == 0) ++n;
            }
            ::_exit(0);
        }
        ::close(p[1]);
        char c = 0;
        ok_ = pid_ > 0 && ::read(p[0], &c, 1) == 1 && c == 1;
        ::close(p[0]);
    }
    ~Swapper() { stop(); }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    bool ok() const { return ok_; }
    // Waits for the helper to finish its swaps; true when it made them all.
    bool wait() {
        if (pid_ <= 0) return false;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool ok_ = false;
};

}  // namespace dostest
