// SPDX-License-Identifier: MIT
// Host commands for the install checks, run by the tests' one runner
// (support/run.h), and the project's version.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/tree.h"

namespace installtest {

using support::Result;
using support::run;
using support::slurp;

// Every file an installation holds, below its prefix.
inline const std::set<std::string> kInstalled = {
    "bin/dirassist",
    "share/man/man1/dirassist.1.gz",
    "share/applications/dirassist.desktop",
    "share/icons/hicolor/16x16/apps/dirassist.png",
    "share/icons/hicolor/24x24/apps/dirassist.png",
    "share/icons/hicolor/32x32/apps/dirassist.png",
    "share/icons/hicolor/48x48/apps/dirassist.png",
    "share/icons/hicolor/64x64/apps/dirassist.png",
    "share/icons/hicolor/128x128/apps/dirassist.png",
    "share/icons/hicolor/256x256/apps/dirassist.png",
    "share/icons/hicolor/scalable/apps/dirassist.svg",
    "share/doc/dirassist/README.md",
    "share/doc/dirassist/copyright",
    "share/doc/dirassist/changelog.gz",
    "share/doc/dirassist/docs/screenshots/main-screen.png",
    "share/doc/dirassist/docs/screenshots/directory-list.png",
    "share/doc/dirassist/docs/screenshots/file-listing.png",
};

// The version the build gives the program: the one of the CMake project.
inline std::string project_version() {
    const std::string cmake = slurp(DIRASSIST_SOURCE_DIR "/CMakeLists.txt");
    std::smatch m;
    std::regex_search(cmake, m, std::regex(R"(project\(dirassist\s+VERSION\s+([0-9.]+))"));
    return m.size() > 1 ? m[1].str() : "(no version in CMakeLists.txt)";
}

// What --version prints: the version, the copyright and the licence.
inline std::string version_text() {
    return "dirassist " + project_version() +
           "\nCopyright (c) 2026-2027 The dirassist developers\n"
           "License: MIT <https://spdx.org/licenses/MIT.html>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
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
