// SPDX-License-Identifier: MIT
// The source tree as a distribution takes it: every source file says its
// licence, and ./dev start brings only what the program needs, quietly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/command.h"

namespace {

using installtest::run;
using installtest::slurp;
namespace fs = std::filesystem;

// Whether a file of the tree is source that must carry the licence line:
// code, build files, scripts, the manual page, the desktop entry and icon.
bool is_source(const fs::path& p) {
    static const std::vector<std::string> exts = {".cpp", ".h", ".cc", ".c", ".sh", ".script",
                                                  ".cmake", ".svg", ".desktop", ".1"};
    const std::string name = p.filename().string();
    if (name == "CMakeLists.txt" || name == "dev" || name == "run") return true;
    return std::find(exts.begin(), exts.end(), p.extension().string()) != exts.end();
}

TEST(Source, EverySourceFileCarriesTheSpdxLicenceLineInItsFirstLines) {
    const fs::path root = DIRASSIST_SOURCE_DIR;
    std::vector<std::string> missing;
    int seen = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // Build trees, git's own files and the fuzzers' seed inputs are not source.
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name == ".git" || name == "corpus")) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !is_source(it->path())) continue;
        ++seen;
        std::ifstream in(it->path());
        std::string head, line;
        for (int i = 0; i < 3 && std::getline(in, line); ++i) head += line + "\n";
        const std::size_t at = head.find("SPDX-License-Identifier: MIT");
        if (at == std::string::npos || (head[at + 28] != '\n' && head[at + 28] != ' '))
            missing.push_back(it->path().lexically_relative(root).string());
    }
    EXPECT_GT(seen, 100);
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(slurp(DIRASSIST_SOURCE_DIR "/LICENSE").rfind("MIT License\n\nCopyright (c) 2026-2027 The dirassist developers\n", 0), 0u);
}

// ./dev start on a machine that has nothing yet: apt, sudo, dpkg-query and
// cmake are stand-ins that record what they are asked and talk as much as
// the real ones. What reaches the terminal is one line per step; apt's and
// the build's output are in the logs; what is installed is what the
// program needs to build and run, and no test or benchmark library.
TEST(Source, DevStartIsQuietAndInstallsOnlyWhatTheProgramNeeds) {
    dostest::Tree t;
    t.dir("src");
    t.dir("bin");
    fs::copy_file(DIRASSIST_SOURCE_DIR "/dev", t.path("src/dev"));
    const auto tool = [&](const std::string& name, const std::string& body) {
        t.file("bin/" + name, "#!/bin/sh\n" + body);
        ::chmod(t.path("bin/" + name).c_str(), 0755);
    };
    const std::string noise = "i=0; while [ $i -lt 50 ]; do echo \"Get:$i some chatter\"; i=$((i+1)); done\n";
    tool("dpkg-query", "exit 1\n");  // nothing is installed
    tool("sudo", "exec \"$@\"\n");
    tool("apt-get", "echo \"$*\" >> " + t.path("apt-args") + "\n" + noise);
    // cmake configures (noisily) and builds the program as a script that
    // says what it was started with.
    tool("cmake", noise + "case \" $* \" in *\" --build \"*) mkdir -p " + t.path("src/build") + "; printf '#!/bin/sh\\n"
                  "echo started \"$*\"\\n' > " + t.path("src/build/dirassist") + "; chmod +x " +
                  t.path("src/build/dirassist") + ";; esac\n");
    const auto r = run({t.path("src/dev"), "start", "--version"},
                       {{"PATH", t.path("bin") + ":/usr/bin:/bin"}, {"CI", std::nullopt}}, t.path("src"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "started --version\n");
    // One line per step: the install, the configure and the build.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
    EXPECT_EQ(r.err.find("chatter"), std::string::npos) << r.err;
    EXPECT_NE(slurp(t.path("src/build/logs/apt.log")).find("chatter"), std::string::npos);

    const std::string asked = slurp(t.path("apt-args"));
    const std::string install = asked.substr(asked.find("install"));
    for (const char* needed : {"g++", "cmake", "pkg-config", "libsdl2-dev", "libpng-dev", "libncurses-dev",
                               "console-setup-linux"})
        EXPECT_NE(install.find(std::string(" ") + needed), std::string::npos) << needed << " in " << install;
    for (const char* not_needed : {"libgtest-dev", "libbenchmark-dev", "xvfb", "lintian", "clang"})
        EXPECT_EQ(install.find(not_needed), std::string::npos) << not_needed << " in " << install;
}

}  // namespace
