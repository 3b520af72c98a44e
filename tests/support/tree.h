// SPDX-License-Identifier: MIT
// A fresh temporary directory tree for the tests, removed afterwards, and a
// DOS machine whose drives map into it.
#pragma once
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "dos/machine.h"
#include "support/tempdir.h"

namespace dostest {

namespace fs = std::filesystem;

class Tree {
public:
    Tree() : dir_("dostest"), root_(dir_.path()) {
        if (!dir_.made()) std::abort();
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::string path(const std::string& rel = "") const { return rel.empty() ? root_ : root_ + "/" + rel; }
    void dir(const std::string& rel) const { fs::create_directories(path(rel)); }
    void file(const std::string& rel, const std::string& content = "") const {
        fs::create_directories(fs::path(path(rel)).parent_path());
        std::ofstream(path(rel), std::ios::binary) << content;
    }
    void link(const std::string& target, const std::string& rel) const {
        fs::create_directories(fs::path(path(rel)).parent_path());
        fs::create_symlink(target, path(rel));
    }
    bool exists(const std::string& rel) const {
        struct ::stat st;
        return ::lstat(path(rel).c_str(), &st) == 0;
    }
    bool is_dir(const std::string& rel) const {
        struct ::stat st;
        return ::lstat(path(rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(path(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    long long size(const std::string& rel) const {
        struct ::stat st;
        return ::lstat(path(rel).c_str(), &st) == 0 ? st.st_size : -1;
    }
    void chmod(const std::string& rel, mode_t m) const { ::chmod(path(rel).c_str(), m); }
    // Every entry below `rel` with what it holds: a file's contents, a
    // link's target ("-> target"), "<dir>" for a directory.
    std::map<std::string, std::string> contents(const std::string& rel) const {
        std::map<std::string, std::string> out;
        std::error_code ec;
        const fs::path top = path(rel);
        for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::end(it); it.increment(ec)) {
            const std::string name = fs::relative(it->path(), top).string();
            if (it->is_symlink()) out[name] = "-> " + fs::read_symlink(it->path()).string();
            else if (it->is_directory()) out[name] = "<dir>";
            else out[name] = read(rel + "/" + name);
        }
        return out;
    }

private:
    support::TempDir dir_;
    std::string root_;
};

// Whether this kernel gives inotify descriptors (tests of the directory
// watch are skipped where it does not).
inline bool inotify_works() {
    int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// <tree>/c as a drive full of links leading out to <tree>/outside (relative,
// absolute, to a file, `..`), a dangling one, and links that stay inside.
inline void make_links_out(const Tree& t) {
    t.file("c/SUB/REAL.TXT", "real");
    t.link("../outside", "c/OUT");
    t.link(t.path("outside"), "c/ABS");
    t.link("../outside/SECRET.TXT", "c/OUTF.TXT");
    t.link("..", "c/UP");
    t.link("nowhere.txt", "c/DANG.TXT");
    t.link("SUB", "c/IN");
    t.link("SUB/REAL.TXT", "c/INF.TXT");
    t.link("..", "c/SUB/BACK");
}

// C: is <tree>/c, D: is <tree>/d; the program starts in C:'s root unless
// told otherwise.
inline std::unique_ptr<pc::dos::Machine> machine_for(const Tree& t, const std::string& start = "c") {
    t.dir("c");
    t.dir("d");
    pc::dos::Config cfg;
    cfg.drives[2] = t.path("c");
    cfg.drives[3] = t.path("d");
    cfg.start_dir = t.path(start);
    return std::make_unique<pc::dos::Machine>(cfg);
}

}  // namespace dostest
