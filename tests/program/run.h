// Runs the real program headless on a fresh drive tree: C: and D: map to
// <tree>/c and <tree>/d, the program starts in the given host directory,
// reads the script, and leaves its exit report (drive, directory, mode and
// screen at the end) to be checked.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dos/tree.h"

namespace runtest {

struct Outcome {
    int status = -1;
    std::string err;     // the program's standard error
    std::string report;  // the exit report
    // The report's screen lines, trailing blanks cut.
    std::vector<std::string> screen() const {
        std::vector<std::string> lines;
        std::istringstream in(report.substr(report.find("screen\n") + 7));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    bool screen_blank() const {
        for (const auto& l : screen())
            if (l.find_first_not_of(' ') != std::string::npos) return false;
        return true;
    }
};

class Program {
public:
    Program() {
        tree_.dir("c");
        tree_.dir("d");
        env_["DIRASSIST_DRIVE_C"] = tree_.path("c");
        env_["DIRASSIST_DRIVE_D"] = tree_.path("d");
        // Erased files go to this home's trash, never to the real one.
        tree_.dir("home");
        env_["HOME"] = tree_.path("home");
    }
    const dostest::Tree& tree() const { return tree_; }
    Program& env(const std::string& name, const std::string& value) {
        env_[name] = value;
        return *this;
    }
    // Runs the program as another user (the tree must be theirs to use).
    Program& as_user(uid_t uid, gid_t gid) {
        uid_ = uid;
        gid_ = gid;
        return *this;
    }

    // Runs the script with the host directory tree/<start> as the start.
    Outcome run(const std::string& script, const std::string& start = "c") {
        const std::string work = tree_.path("run");
        tree_.dir("run");
        std::ofstream(work + "/script") << script;
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(tree_.path(start).c_str()) != 0) _exit(99);
            const int fd = open((work + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 2);
            const int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, 0);
            unsetenv("DIRASSIST_MOUSE");
            unsetenv("DIRASSIST_ADAPTER");
            unsetenv("COMSPEC");
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("DIRASSIST_TRASH");
            setenv("DIRASSIST_SCRIPT", (work + "/script").c_str(), 1);
            setenv("DIRASSIST_EXIT_REPORT", (work + "/report").c_str(), 1);
            for (const auto& [k, v] : env_) setenv(k.c_str(), v.c_str(), 1);
            if (uid_ != static_cast<uid_t>(-1) && (setgroups(0, nullptr) != 0 ||
                                                   setgid(gid_) != 0 || setuid(uid_) != 0))
                _exit(97);
            execl(DIRASSIST_BINARY, DIRASSIST_BINARY, static_cast<char*>(nullptr));
            _exit(98);
        }
        Outcome r;
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.err = tree_.read("run/stderr");
        r.report = tree_.read("run/report");
        std::remove((work + "/report").c_str());
        return r;
    }

private:
    dostest::Tree tree_;
    std::map<std::string, std::string> env_;
    uid_t uid_ = static_cast<uid_t>(-1);
    gid_t gid_ = static_cast<gid_t>(-1);
};

}  // namespace runtest
