// A fresh temporary directory tree for the DOS tests, removed afterwards,
// and a DOS machine whose drives map into it.
#pragma once
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dos/machine.h"

namespace dostest {

namespace fs = std::filesystem;

class Tree {
public:
    Tree() {
        char tmpl[] = "/tmp/dostest-XXXXXX";
        char* p = ::mkdtemp(tmpl);
        if (!p) std::abort();
        root_ = p;
    }
    ~Tree() {
        std::error_code ec;
        // Make everything removable again (tests take write permission away).
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it); it.increment(ec))
            if (!it->is_symlink()) ::chmod(it->path().c_str(), 0755);
        fs::remove_all(root_, ec);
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

private:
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
