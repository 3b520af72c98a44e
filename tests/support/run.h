// SPDX-License-Identifier: MIT
// Runs a host command, usually the real program, to its end: its exit
// status, standard output and standard error. The one way the tests start a
// process of their own.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempdir.h"

extern char** environ;

namespace support {

struct Result {
    int status = -1;  // the exit status; -1 when it did not exit (a signal)
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A value sets the variable, nullopt removes it.
using Env = std::map<std::string, std::optional<std::string>>;

// The settings of the program a developer may have set, which no run takes
// along: every DIRASSIST_ variable now set, the XDG base directories,
// COMSPEC.
inline std::vector<std::string> settings_to_clear() {
    std::vector<std::string> names{"XDG_CONFIG_HOME", "XDG_DATA_HOME", "COMSPEC"};
    for (char** v = environ; *v; ++v)
        if (std::strncmp(*v, "DIRASSIST_", 10) == 0) names.emplace_back(*v, std::strcspn(*v, "="));
    return names;
}

struct User {
    uid_t uid;
    gid_t gid;
};

// Runs argv (argv[0] looked up in PATH) in cwd (or here) with standard input
// from /dev/null. Every run starts from the same state: the settings of the
// program a developer may have set (settings_to_clear) are taken out, and HOME is a fresh directory of the
// run's own, so that no run reads the user's settings or fills their
// trash; then env is applied. With a user, the command runs as that user
// (its files must be theirs to use).
inline Result run(const std::vector<std::string>& argv, const Env& env = {}, const std::string& cwd = "",
                  std::optional<User> user = std::nullopt) {
    const TempDir io("dirassist-run");
    const std::string out = io.path() + "/out", err = io.path() + "/err", home = io.path() + "/home";
    ::mkdir(home.c_str(), 0700);
    const std::vector<std::string> clear = settings_to_clear();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(99);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int n = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(n, 0);
        for (const std::string& v : clear) unsetenv(v.c_str());
        setenv("HOME", home.c_str(), 1);
        for (const auto& [k, v] : env) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0))
            _exit(97);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    Result r;
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

}  // namespace support
