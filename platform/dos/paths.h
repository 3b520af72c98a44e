// SPDX-License-Identifier: MIT
// Path resolution: a DOS path ("C:\WORK\FILE.TXT", relative to the current
// directory of its drive, cut to 8.3 as DOS cuts it) found in the drive's
// listings and opened beneath the drive's root descriptor.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dircache.h"
#include "dos/hostops.h"

namespace pc::dos {

inline constexpr std::size_t kMaxPath = 127;

// The drive a path's "X:" prefix names, either case (0 = A:); -1 for a
// prefix that is not a letter; nothing when the path has no prefix.
std::optional<int> drive_prefix(std::string_view path);

// A directory as a lookup hands it over: a descriptor of the caller's own,
// one shared with the listing cache that keeps it open, or the drive root
// (the machine's own descriptor, open for the whole run), so that a lookup
// need not duplicate one. `owned` gives one of the caller's own in any case.
class DirFd {
public:
    DirFd() = default;
    explicit DirFd(host::Fd own) : own_(std::move(own)) {}
    explicit DirFd(std::shared_ptr<const host::Fd> shared) : shared_(std::move(shared)) {}
    static DirFd root(int fd) {
        DirFd d;
        d.root_ = fd;
        return d;
    }
    void reset() { *this = DirFd(); }
    int get() const { return own_.ok() ? own_.get() : shared_ ? shared_->get() : root_; }
    bool ok() const { return get() >= 0; }
    host::Fd owned() && {
        if (own_.ok()) return std::move(own_);
        return host::Fd(ok() ? host::dup_fd(get()) : -1);
    }

private:
    host::Fd own_;
    std::shared_ptr<const host::Fd> shared_;
    int root_ = -1;
};

// Where a path leads: the directory holding its final component, opened.
struct Where {
    int drive = 0;
    int root = -1;                    // the drive root (the machine's own descriptor)
    uint64_t root_dev = 0;            // the device it lies on
    DirFd dir;                        // the directory holding the leaf
    struct ::stat dir_st {};          // its stat, taken by the lookup
    std::string rel;                  // host path of that directory below the root
    std::vector<std::string> comps;   // its DOS path components
    std::string leaf;                 // DOS name of the final component; "" for the root
    std::shared_ptr<const Listing> list;
    const Listing::Name* entry = nullptr;  // the leaf's entry when it exists
    struct ::stat entry_st {};              // its lstat, taken by the lookup
};

}  // namespace pc::dos
