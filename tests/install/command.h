// Runs a host command to its end: its exit status, standard output and
// standard error, with settings added to or taken out of the environment.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dos/tree.h"

namespace installtest {

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// argv[0] is looked up in PATH. env: a value sets the variable, nullopt
// removes it. The settings of the program that a developer may have set are
// always removed first, so that every run starts from the same state.
inline Result run(const std::vector<std::string>& argv,
                  const std::map<std::string, std::optional<std::string>>& env = {},
                  const std::string& cwd = "") {
    dostest::Tree io;
    const std::string out = io.path("out"), err = io.path("err");
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(99);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int n = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(n, 0);
        for (const char* v : {"DIRASSIST_SCRIPT", "DIRASSIST_DISPLAY", "DIRASSIST_EXIT_REPORT",
                              "DIRASSIST_ADAPTER", "DIRASSIST_MOUSE", "DIRASSIST_DRIVE_C",
                              "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            unsetenv(v);
        for (const auto& [k, v] : env) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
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

// The version the build gives the program: the one of the CMake project.
inline std::string project_version() {
    const std::string cmake = slurp(DIRASSIST_SOURCE_DIR "/CMakeLists.txt");
    std::smatch m;
    std::regex_search(cmake, m, std::regex(R"(project\(dirassist\s+VERSION\s+([0-9.]+))"));
    return m.size() > 1 ? m[1].str() : "(no version in CMakeLists.txt)";
}

// A headless run that checks the main screen and leaves with ESC: status 0
// when the program came up and ended as it should.
inline Result main_screen_run(const std::string& binary, const dostest::Tree& tree) {
    tree.dir("start");
    std::ofstream(tree.path("script")) << "expect 3 29 DOS Directory Assistance\n"
                                          "expect 12 21 Enter Function Code or ESC To Terminate\n"
                                          "key ESC\n";
    return run({binary, "--script", tree.path("script"), tree.path("start")},
               {{"DIRASSIST_TRASH", "off"}, {"HOME", tree.path("start")}});
}

}  // namespace installtest
