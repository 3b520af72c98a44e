// SPDX-License-Identifier: MIT
// A fresh temporary directory, removed with everything in it at the end of
// its life: the one place the tests, the benchmarks and the fuzzers make
// their temporary trees.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace support {

class TempDir {
public:
    // <parent>/<prefix>-XXXXXX. made() tells whether it could be made (a
    // parent that is not there, a full disk).
    explicit TempDir(const std::string& prefix = "dirassist", const std::string& parent = "/tmp") {
        std::string tmpl = parent + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() {
        if (path_.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        // Make everything removable again (tests take write permission away).
        ::chmod(path_.c_str(), 0755);
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it); it.increment(ec))
            if (!it->is_symlink()) ::chmod(it->path().c_str(), 0755);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool made() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace support
