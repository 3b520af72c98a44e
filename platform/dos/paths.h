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

// Where a path leads: the directory holding its final component, reached
// and open.
struct Where {
    int drive = 0;
    int root = -1;                    // the drive root (the machine's own descriptor)
    uint64_t root_dev = 0;            // the device it lies on
    DirTree::Node* node = nullptr;    // the directory holding the leaf
    std::shared_ptr<const host::Fd> dir;  // its descriptor
    std::optional<struct ::stat> dir_st;  // its stat, when the lookup took one
    std::string rel;                  // host path of that directory below the root
    std::vector<std::string> comps;   // its DOS path components
    std::string leaf;                 // DOS name of the final component; "" for the root
    std::shared_ptr<const Listing> list;
    const Listing::Name* entry = nullptr;  // the leaf's entry when it exists
    std::string host, dos;                 // its names
    struct ::stat entry_st {};             // its lstat, taken by the lookup
    int fd() const { return dir ? dir->get() : -1; }
};

}  // namespace pc::dos
