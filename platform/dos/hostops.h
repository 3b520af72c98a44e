// SPDX-License-Identifier: MIT
// Every host system call of the DOS layer goes through here, so that the
// confinement of lookups to a drive's directory is decided in one place.
//
// Paths passed in are host-relative paths below a drive's root directory:
// host names joined by '/', "" for the root itself. They never hold "." or
// ".." (the DOS layer resolves those lexically before it gets here), and the
// lookup is done by the kernel with openat2(RESOLVE_BENEATH |
// RESOLVE_NO_MAGICLINKS) from the root's descriptor. Where openat2 is missing
// the lookup walks the path one component at a time with O_NOFOLLOW, which
// refuses every symlink. Functions that act on a name (mkdir, unlink, rmdir,
// rename) take an already confined parent descriptor and a single name, and
// never follow that final name.
//
// Results: >= 0 on success, -errno on failure.
//
// trash.h is the other host-side part: the move of an erased file to the
// desktop's trash, on descriptors as well.
#pragma once
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc::dos::host {

// An owned descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) { reset(); fd_ = std::exchange(o.fd_, -1); }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void reset();
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// The process and its host.

// Who the process runs as: read once, at the first use (they never change
// while it runs).
struct Credentials {
    uid_t uid = 0;  // effective
    gid_t gid = 0;  // effective
    std::vector<gid_t> groups;  // supplementary
    bool in_group(gid_t g) const;
};
const Credentials& credentials();
// The home directory of the process's user in the password database ("" when
// there is none).
std::string user_home();
// The directory the process was started in ("" when it has none).
std::string current_dir();
// The absolute path of a host path with every link resolved ("" when it
// cannot be resolved).
std::string real_path(const std::string& path);
// The wall clock, in ns since the epoch.
long long now_ns();
// A time as the local clock shows it; false when it cannot be converted.
bool local_time(std::time_t t, struct tm& out);

// Opens a drive's root directory (the user's configured host directory), or
// any other host directory by its path.
int open_root(const std::string& host_dir);

// Opens a file of the user's settings directory read-only. Unlike the drives,
// that directory is the user's own: symlinks in it are followed (settings
// files are often links into a collection of them).
int open_settings(const std::string& dir, const std::string& name);

// Whether an open directory is still there (not removed); `st` receives
// its stat.
bool dir_alive(int dirfd, struct ::stat* st = nullptr);

// Opens `rel` beneath the root descriptor. O_CLOEXEC is always added.
int open_beneath(int rootfd, const std::string& rel, int flags, mode_t mode = 0);

// The same with no symlink allowed anywhere on the way (-ELOOP, or another
// error, when there is one).
int open_beneath_no_links(int rootfd, const std::string& rel, int flags);

// For tests: refuse openat2 and use the O_NOFOLLOW walk instead.
void force_walk(bool on);

// The names of a directory as read: one block of bytes, the names one
// after another, and a small record per entry (no string of its own).
struct DirNames {
    struct Entry {
        uint32_t at = 0;         // where its name starts in `block`
        uint8_t len = 0;         // its length (NAME_MAX is 255)
        unsigned char type = 0;  // d_type: DT_REG, DT_DIR, DT_LNK, ..., DT_UNKNOWN
    };
    std::string block;
    std::vector<Entry> entries;
    // d_ino of the entries that are not regular files (for a mount point,
    // the directory underneath), by their position in `entries`.
    std::vector<std::pair<uint32_t, uint64_t>> inos;
    std::string_view name(const Entry& e) const { return {block.data() + e.at, e.len}; }
    uint64_t ino(uint32_t i) const;
};
// Reads the names of a directory (without "." and "..") in the order the
// file system gives them, from its start: the position of `dirfd` (and of
// any duplicate of it) is set back first, unless `unread` says the
// descriptor was never read. `dirfd` is not consumed.
int read_dir(int dirfd, DirNames& out, bool unread = false);

// lstat of one name in a directory (a symlink is reported as itself); with
// `follow`, stat of what it leads to.
int stat_at(int dirfd, const std::string& name, struct ::stat& st, bool follow = false);
int stat_fd(int fd, struct ::stat& st);
int statvfs_fd(int fd, struct ::statvfs& sv);

// stat of the directory holding `dirfd` (for "/", of itself): with it a
// directory is known to be the top of its file system.
int stat_parent(int dirfd, struct ::stat& st);
// lstat of an absolute host path (with `follow`, stat).
int stat_path(const std::string& path, struct ::stat& st, bool follow = false);
// The type of the file system holding an open file (statfs f_type), or
// -errno.
long long fs_type(int fd);
// The absolute host path of an open directory as the kernel names it,
// checked: looked up again with no symlink allowed on the way, the path
// leads to that same directory. "" when that cannot be established (no
// /proc, the directory has gone, a link now stands on the path).
std::string dir_path(int dirfd);
// The absolute host path of an open file or directory as the kernel names
// it now, unchecked ("" when there is none).
std::string fd_path(int fd);

int make_dir(int dirfd, const std::string& name, mode_t mode);
// Makes every missing directory of an absolute path (mkdir -p); for the
// user's own data directory, outside every drive.
void make_dirs(const std::string& path, mode_t mode);
// The trash's own steps, outside every drive: opens one name of a
// directory (a plain name, or "." / ".." to walk up), O_CLOEXEC added.
int open_at(int dirfd, const std::string& name, int flags, mode_t mode = 0);
int remove_name(int dirfd, const std::string& name, bool directory);
// Fails with -EEXIST when the target name exists, also on file systems
// that refuse renameat2(RENAME_NOREPLACE): there a file is linked under the
// new name and its old name removed only while it is still that file (a new
// version saved onto the old name meanwhile stays); without hard links the
// new name is taken by a placeholder made with O_EXCL that the rename then
// replaces.
int rename_noreplace(int olddirfd, const std::string& oldname, int newdirfd,
                     const std::string& newname);
// The move of a file to a name its caller has reserved (the trash's, by its
// record made with O_EXCL): without RENAME_NOREPLACE a plain rename, after a
// look that nothing stands on the name.
int move_to_reserved(int olddirfd, const std::string& oldname, int newdirfd, const std::string& newname);
// For tests: act as on a file system without RENAME_NOREPLACE, or without
// hard links too, and call `between` at the moment between the steps.
void test_rename_fallbacks(bool no_noreplace, bool no_links, void (*between)());

// Directory watches (inotify). watch_open gives a descriptor that never
// blocks; watch_add watches an open directory (found by a confined lookup:
// the watch is set on the directory the descriptor holds, as "." with the
// working directory moved there for the call, else through the kernel's
// name of the descriptor, so no path is looked up again) for entries made,
// removed or renamed in it and for its own removal or move, and gives the
// watch number. `here` keeps where the working directory was at the last
// call, to move it back there without opening it anew while a statx shows
// it is still the same directory on the same mount (or, when `fixed`, as
// the process never moves it itself).
int watch_open();
struct WorkingDir {
    Fd fd;
    uint64_t mnt = 0, dev = 0, ino = 0;
    bool fixed = false;
};
int watch_add(int watchfd, int dirfd, WorkingDir& here);
struct WatchEvent {
    int wd = -1;
    uint32_t mask = 0;  // IN_* bits
    std::string name;   // the entry, "" for events of the directory itself
};
int watch_remove(int watchfd, int wd);
// The mount table of the process's namespace, opened to be told when it
// changes (a file system mounted or taken off anywhere): -errno without
// /proc.
int mounts_open();
// Without waiting: bit 1 when events wait on `watchfd`, bit 2 when the
// mount table changed since the last call (each change is told once).
// Either descriptor may be -1.
int poll_changes(int watchfd, int mountsfd);
// The same through one epoll set that holds both (made once, each added as
// it is opened: `which` 1 for the watches, 2 for the mount table), which
// looks at neither descriptor itself until it is woken: -errno without it.
int changes_open();
int changes_add(int changesfd, int fd, int which);
int changes_ready(int changesfd);
// Closes an inotify instance at the end of the run. The kernel tears one
// that holds watches down only after a grace period of its own, which the
// task dropping the last reference waits out (0.2 ms or some 15 ms here,
// idle or not; removing the watches first does not avoid it): the last
// reference is left to the kernel's own worker (see hostops.cpp), so the
// program's exit does not wait, and no process outlives it.
void watch_close_at_exit(int watchfd);
// Appends the events waiting on the descriptor, without waiting for more.
int watch_read(int watchfd, std::vector<WatchEvent>& out);

long long read(int fd, void* buf, std::size_t n);
long long write(int fd, const void* buf, std::size_t n);
long long seek(int fd, long long off, int whence);
int truncate(int fd, long long length);
// Makes what was written durable and closes the file: 0 only when both
// succeeded.
int sync_close(Fd fd);
// Makes a directory's entries (a name made, removed or moved in it) durable.
int sync_dir(int dirfd);
// Reserves the first `length` bytes of a file on the disk (fallocate), so
// that writing them cannot fail for want of space. -EOPNOTSUPP where the
// file system cannot.
int reserve(int fd, long long length);
int set_blocking(int fd);

}  // namespace pc::dos::host
