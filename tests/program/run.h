// SPDX-License-Identifier: MIT
// Runs the real program headless on a fresh drive tree: C: and D: map to
// <tree>/c and <tree>/d, the program starts in the given host directory,
// reads the script, and leaves its exit report (drive, directory, mode and
// screen at the end) to be checked.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/tree.h"

namespace runtest {

// Script lines that wait for the two screens most runs pass through: the
// function-code prompt and the help line under a directory list.
inline constexpr const char* kCodePrompt = "expect 12 21 Enter Function Code or ESC To Terminate\n";
inline constexpr const char* kListHelp =
    "expect 29 12 Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC\n";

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

    // Runs this copy of the program instead of the built one (for a user
    // who cannot reach the build tree).
    Program& binary(std::string path) {
        binary_ = std::move(path);
        return *this;
    }
    // Runs the program under a wrapper command (strace, say): its words
    // come before the program's path.
    Program& wrapped_in(std::vector<std::string> words) {
        wrapper_ = std::move(words);
        return *this;
    }

    // Runs the script with the host directory tree/<start> as the start.
    Outcome run(const std::string& script, const std::string& start = "c") {
        const std::string work = tree_.path("run");
        tree_.dir("run");
        std::ofstream(work + "/script") << script;
        support::Env env(env_.begin(), env_.end());
        env.emplace("DIRASSIST_SCRIPT", work + "/script");
        env.emplace("DIRASSIST_EXIT_REPORT", work + "/report");
        std::optional<support::User> user;
        if (uid_ != static_cast<uid_t>(-1)) user = support::User{uid_, gid_};
        std::vector<std::string> argv = wrapper_;
        argv.push_back(binary_.empty() ? std::string(DIRASSIST_BINARY) : binary_);
        const support::Result got = support::run(argv, env, tree_.path(start), user);
        Outcome r;
        r.status = got.status;
        r.err = got.err;
        r.report = tree_.read("run/report");
        std::remove((work + "/report").c_str());
        return r;
    }

private:
    dostest::Tree tree_;
    std::map<std::string, std::string> env_;
    std::vector<std::string> wrapper_;
    std::string binary_;
    uid_t uid_ = static_cast<uid_t>(-1);
    gid_t gid_ = static_cast<gid_t>(-1);
};

}  // namespace runtest
