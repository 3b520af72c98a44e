// SPDX-License-Identifier: MIT
// Host commands for the install checks, run by the tests' one runner
// (support/run.h), and the project's version.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/tree.h"

namespace installtest {

using support::Result;
using support::run;
using support::slurp;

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
