// SPDX-License-Identifier: MIT
// The DOS machine: drives mapped to host directories, the current drive and
// the current directory of each drive, the handle table, the disk transfer
// area and find state, and the services int 21h offers on top of them.
// Tests instantiate it fresh; the program uses the one machine() returns.
#pragma once
#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/config.h"
#include "dos/dircache.h"
#include "dos/errors.h"
#include "dos/hostops.h"
#include "dos/names.h"
#include "dos/paths.h"

namespace pc::dos {

template <class T>
struct Result {
    T value{};
    Err err = Err::None;
    bool ok() const { return err == Err::None; }
};
template <class T>
Result<T> fail(Err e) { return Result<T>{T{}, e}; }

inline constexpr int kHandles = 20;      // 0..4 are the standard devices
inline constexpr std::size_t kMaxCurDir = 63;  // characters after "X:\"

struct DiskFree {
    uint16_t sectors_per_cluster = 0;
    uint16_t avail_clusters = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
};

// DTA record layout.
inline constexpr std::size_t kDtaAttr = 0x15, kDtaTime = 0x16, kDtaDate = 0x18,
                             kDtaSize = 0x1A, kDtaName = 0x1E, kDtaSize_ = 0x2B;

class Machine {
public:
    explicit Machine(const Config& cfg);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Drives (0-based here; int 21h uses 0 = A for select/get and 0 = default,
    // 1 = A for the others).
    int current_drive() const { return cur_drive_; }
    bool select_drive(int d);  // false (and unchanged) for an unmapped drive
    bool mapped(int d) const;
    bool ready(int d) const;
    Result<std::string> current_dir(int d) const;  // "A\B", "" for the root

    Err chdir(const std::string& path);
    Err mkdir(const std::string& path);
    Err rmdir(const std::string& path);
    Err unlink(const std::string& path);
    Err rename(const std::string& from, const std::string& to);
    Result<uint8_t> get_attr(const std::string& path);
    Result<DiskFree> disk_free(int d);
    // The host path of the directory a DOS path names ("C:\PROJEC~1" to
    // "/home/user/Projects archive"), found as chdir finds it (hostpath.cpp).
    Result<std::string> host_dir(const std::string& path);

    // Handles.
    Result<uint16_t> open(const std::string& path, uint8_t access);  // 0 read, 1 write, 2 both
    // A settings file of the user's settings directory (a plain name, no
    // path), opened read-only into the handle table.
    Result<uint16_t> open_settings_file(const std::string& name);
    Result<uint16_t> create(const std::string& path, uint16_t attr);
    Result<uint16_t> create_new(const std::string& path, uint16_t attr);
    Err close(uint16_t h);
    Result<uint16_t> read(uint16_t h, void* buf, uint16_t n);
    Result<uint16_t> write(uint16_t h, const void* buf, uint16_t n);  // n = 0 sets the length
    Result<uint32_t> seek(uint16_t h, int32_t off, uint8_t whence);
    int open_handles() const;
    // The volume (the top of its host file system) of the last file since
    // the previous call that a delete left in place because no trash would
    // take it; empty when there was none.
    std::string take_trash_refusal();

    // Find first / next into a DTA record (at least 43 bytes).
    Err find_first(const std::string& pattern, uint16_t mask, uint8_t* dta);
    Err find_next(uint8_t* dta);

    // The directory list's watch on the host (watch.cpp). watch_dirs
    // watches the directories named by DOS paths ("C:\", "C:\WORK"),
    // replacing the earlier watch; dirs_changed is true once after a
    // directory was made, removed or renamed in one of them, or one of them
    // went, and never waits. Files coming and going do not count.
    void watch_dirs(const std::vector<std::string>& dos_paths);
    bool dirs_changed();
    // The run ends: the watches are let go without waiting (DirTree::end_of_run).
    void end_of_run() { tree_.end_of_run(); }

    uint8_t* dta() const { return dta_; }
    void set_dta(uint8_t* p) { dta_ = p; }
    uint8_t* psp() { return psp_.data(); }

private:
    struct Search;
    struct Handle;

    // What a lookup is for. `directories`: the leaf is looked for as a
    // directory the caller steps into itself, or searched for directories
    // only; the directory holding it then need be listed for its
    // directories alone (Listing::complete), and the leaf's entry is not
    // stat'ed.
    enum class Want { everything, directories };
    // paths.cpp: a DOS path found and opened beneath its drive.
    Result<Where> resolve(const std::string& path, bool pattern, bool dir_op, Want want = Want::everything);
    // The directory a DOS path names, reached beneath its drive, with the
    // directory holding it and its host name (for a root: neither).
    struct OpenDir {
        DirTree::Node* dir = nullptr;
        std::shared_ptr<const host::Fd> fd;
        DirTree::Node* parent = nullptr;
        std::shared_ptr<const host::Fd> parent_fd;
        std::string name;
    };
    std::optional<OpenDir> open_dir(const std::string& path);
    // The sub directory `n` of the listing `l` of `parent` (open as
    // `parent_fd`, at `rel` beneath the drive root `root` on `root_dev`),
    // stepped into: one step of the tree.
    std::optional<OpenDir> open_below(DirTree::Node& parent, const std::shared_ptr<const host::Fd>& parent_fd,
                                      int root, const std::string& rel, uint64_t root_dev, const Listing& l,
                                      const Listing::Name& n);
    // The DOS names of a host path (its names from the drive's directory
    // down); nothing when a step is not there or not shown.
    std::optional<std::vector<std::string>> dos_comps(int drive,
                                                      const std::vector<std::string>& host_comps);

    Result<uint16_t> create_impl(const std::string& path, uint16_t attr, bool is_new);
    int root_fd(int d, struct ::stat* st = nullptr) const;  // -1: not ready; `st`: its stat
    int free_handle() const;
    bool is_cwd_or_above(int drive, const std::vector<std::string>& comps) const;

    std::array<std::string, kDrives> host_;
    mutable std::array<std::shared_ptr<const host::Fd>, kDrives> roots_;
    // Lookups made as one batch: each drive's directory looked at, and the
    // watches read, at the batch's first lookup on it only.
    bool batch_ = false;
    std::array<bool, kDrives> batch_root_{};
    // The node of each drive's directory, once a lookup has stat'ed it.
    std::array<DirTree::Node*, kDrives> root_node_{};
    bool trash_ = false;
    std::string config_dir_;
    std::string trash_refused_;  // host directory of the last file no trash took
    std::array<std::vector<std::string>, kDrives> cwd_;
    int cur_drive_ = 2;
    std::vector<Handle> handles_;
    std::array<uint8_t, 256> psp_{};
    uint8_t* dta_ = nullptr;
    DirTree tree_;  // every directory seen: listings, generated names, watches
    // A lookup's components (resolve): kept between lookups so that one
    // takes no memory of its own.
    struct Parts {
        std::vector<std::string_view> typed;     // as typed, into the path
        std::vector<std::string> comps;          // from the root, cut to 8.3
        std::vector<std::string_view> typed_of;  // what was typed for each of comps ("" for the current directory's)
    } parts_;
    std::map<uint32_t, std::unique_ptr<Search>> searches_;
    struct Watch;
    std::shared_ptr<Watch> watch_;  // shared: its type is complete only in watch.cpp
    uint64_t watch_marks_ = 0;      // the last mark given to a list's watch
    uint32_t next_search_ = 1;
};

// The machine of this process: the one boot() installed, else made from
// settings() on first use.
Machine& machine();
// Replaces it (tests).
void install_machine(std::unique_ptr<Machine> m);
// The process ends next (the machine, if one was made, watches nothing more).
void end_of_run();

}  // namespace pc::dos
