// SPDX-License-Identifier: MIT
#include "dos/hostops.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pc::dos::host {

namespace {

std::atomic<bool> g_walk_only{false};
// Set once openat2 is judged unavailable and never cleared, so later lookups skip the call and go
// straight to the walk.
std::atomic<bool> g_no_openat2{false};

// Must run directly after the failed call, before another one can overwrite errno. The -EIO for a
// zero errno keeps a failure from being read as success.
int neg_errno() { return errno ? -errno : -EIO; }

// Component-by-component lookup that follows no symlink at all.
int walk_open(int rootfd, const std::string& rel, int flags, mode_t mode) {
    // The root itself is opened as ".", which gives a new descriptor, so the caller can close the
    // result without losing rootfd.
    if (rel.empty()) {
        int fd = ::openat(rootfd, ".", flags | O_CLOEXEC, mode);
        return fd < 0 ? neg_errno() : fd;
    }
    int cur = -1;  // -1: rootfd, not owned
    std::size_t pos = 0;
    for (;;) {
        std::size_t slash = rel.find('/', pos);
        std::string comp = rel.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // An empty component comes from a leading, doubled or trailing slash, as in "A//B" or
        // "A/". Refusing ".." here matters because openat alone would climb above the root.
        if (comp.empty() || comp == "." || comp == "..") {
            if (cur >= 0) ::close(cur);
            return -ENOENT;
        }
        int base = cur >= 0 ? cur : rootfd;
        bool last = slash == std::string::npos;
        // The caller's flags and mode apply to the last component alone; those before it are
        // opened as bare directory handles. For "A/B/C", A and B are opened with O_PATH and only C
        // with the requested access.
        int fd = last ? ::openat(base, comp.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                      : ::openat(base, comp.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved before the close below, which may change errno.
        int err = fd < 0 ? neg_errno() : 0;
        // The parent is no longer needed once its child is open, so at most two descriptors of the
        // walk are held at a time. The caller's rootfd is never closed.
        if (cur >= 0) ::close(cur);
        if (fd < 0) return err;
        if (last) return fd;
        cur = fd;
        pos = slash + 1;
    }
}

}  // namespace

// Setting -1 makes a second reset, or the destructor after it, harmless; otherwise it could close
// an unrelated file that had since been given the same number.
void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void force_walk(bool on) { g_walk_only = on; }

// The effective group is tested separately because the supplementary list need not contain it.
bool Credentials::in_group(gid_t g) const {
    return g == gid || std::find(groups.begin(), groups.end(), g) != groups.end();
}

const Credentials& credentials() {
    static const Credentials c = [] {
        Credentials r;
        r.uid = ::geteuid();
        r.gid = ::getegid();
        // A size of 0 only asks for the count. The second call fills the list, which is then cut
        // to what was really delivered, or emptied if that call failed.
        int n = ::getgroups(0, nullptr);
        if (n > 0) {
            r.groups.resize(static_cast<std::size_t>(n));
            n = ::getgroups(n, r.groups.data());
            r.groups.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        return r;
    }();
    return c;
}

std::string user_home() {
    const struct passwd* pw = ::getpwuid(credentials().uid);
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

std::string current_dir() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

std::string real_path(const std::string& path) {
    // Given a null buffer, realpath allocates the result itself, hence the free after the copy.
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) return {};
    std::string s = r;
    std::free(r);
    return s;
}

long long now_ns() {
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool local_time(std::time_t t, struct tm& out) { return ::localtime_r(&t, &out) != nullptr; }

int open_root(const std::string& host_dir) {
    if (host_dir.empty()) return -ENOENT;
    int fd = ::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? neg_errno() : fd;
}

int open_settings(const std::string& dir, const std::string& name) {
    if (dir.empty()) return -ENOENT;
    // O_NONBLOCK keeps the open from hanging when the name is a FIFO without a writer, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd < 0 ? neg_errno() : fd;
}

bool dir_alive(int dirfd, struct ::stat* out) {
    struct ::stat st;
    // A removed directory can still be examined through an open descriptor, so a successful fstat
    // proves little; the link count dropping to 0 is what shows the removal.
    const bool alive = ::fstat(dirfd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_nlink > 0;
    if (out) *out = st;
    return alive;
}

namespace {
int open_beneath_how(int rootfd, const std::string& rel, int flags, mode_t mode, uint64_t resolve) {
    if (!g_walk_only && !g_no_openat2) {
        struct open_how how;
        std::memset(&how, 0, sizeof how);
        how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
        how.resolve = resolve;
        const char* p = rel.empty() ? "." : rel.c_str();
        long fd = ::syscall(SYS_openat2, rootfd, p, &how, sizeof how);
        // EAGAIN: a lookup through ".." (a link to a directory above) raced
        // with a rename or a mount somewhere on the system, and the kernel
        // could not make sure it stayed beneath the root. It asks for the
        // call again; it passes once no rename falls into the lookup.
        for (int tries = 0; fd < 0 && errno == EAGAIN && tries < 1000; ++tries)
            fd = ::syscall(SYS_openat2, rootfd, p, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        int e = errno;
        if (e != ENOSYS && e != EPERM) return -e;  // EPERM: seccomp filters that refuse the call
        if (e == ENOSYS) g_no_openat2 = true;
        else {
            // A real EPERM from the lookup itself is reported as is; only a
            // filtered system call falls back (it fails the same way on ".").
            long probe = ::syscall(SYS_openat2, rootfd, ".", &how, sizeof how);
            if (probe >= 0) { ::close(static_cast<int>(probe)); return -EPERM; }
            g_no_openat2 = true;
        }
    }
    return walk_open(rootfd, rel, flags, mode);
}
}  // namespace

// With openat2, symlinks that stay below the root are followed, and one leading out fails with
// EXDEV. The fallback walk refuses both kinds, so a linked directory may open on one system and
// not on another.
int open_beneath(int rootfd, const std::string& rel, int flags, mode_t mode) {
    return open_beneath_how(rootfd, rel, flags, mode, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
}

int open_beneath_no_links(int rootfd, const std::string& rel, int flags) {
    return open_beneath_how(rootfd, rel, flags, 0,
                            RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_SYMLINKS);
}

uint64_t DirNames::ino(uint32_t i) const {
    auto it = std::lower_bound(inos.begin(), inos.end(), std::pair<uint32_t, uint64_t>{i, 0});
    return it != inos.end() && it->first == i ? it->second : 0;
}

int read_dir(int dirfd, DirNames& out, bool unread) {
    out.block.clear();
    out.entries.clear();
    out.inos.clear();
    // From the start, whatever an earlier read left (a duplicate shares the
    // position); the entries straight from the kernel.
    if (!unread && ::lseek(dirfd, 0, SEEK_SET) < 0) return neg_errno();
    struct Entry64 {
        ino64_t d_ino;
        off64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[];
    };
    alignas(Entry64) char buf[32768];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dirfd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return neg_errno();
        }
        if (n == 0) return 0;
        // The block and the records grow by doubling, so a directory of any
        // size is read in time proportional to its entries.
        for (long at = 0; at < n;) {
            const auto* e = reinterpret_cast<const Entry64*>(buf + at);
            at += e->d_reclen;
            const std::size_t len = std::strlen(e->d_name);
            if ((len == 1 && e->d_name[0] == '.') || (len == 2 && e->d_name[0] == '.' && e->d_name[1] == '.'))
                continue;
            if (len > 255 || out.block.size() + len > 0xFFFFFFFFu) continue;
            if (e->d_type != DT_REG)
                out.inos.emplace_back(static_cast<uint32_t>(out.entries.size()), static_cast<uint64_t>(e->d_ino));
            out.entries.push_back(DirNames::Entry{static_cast<uint32_t>(out.block.size()),
                                                  static_cast<uint8_t>(len), e->d_type});
            out.block.append(e->d_name, len);
        }
    }
}

// Accepts a single name only: a slash or ".." would let the lookup leave the directory that the
// caller has already confined.
int stat_at(int dirfd, const std::string& name, struct ::stat& st, bool follow) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return -ENOENT;
    return ::fstatat(dirfd, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) < 0 ? neg_errno() : 0;
}

int stat_fd(int fd, struct ::stat& st) { return ::fstat(fd, &st) < 0 ? neg_errno() : 0; }

int statvfs_fd(int fd, struct ::statvfs& sv) { return ::fstatvfs(fd, &sv) < 0 ? neg_errno() : 0; }

int stat_parent(int dirfd, struct ::stat& st) {
    return ::fstatat(dirfd, "..", &st, 0) < 0 ? neg_errno() : 0;
}

int stat_path(const std::string& path, struct ::stat& st, bool follow) {
    // A relative path would depend on the process's working directory, so it is refused instead of
    // looked up.
    if (path.empty() || path[0] != '/') return -EINVAL;
    return (follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) < 0 ? neg_errno() : 0;
}

long long fs_type(int fd) {
    struct ::statfs fs;
    return ::fstatfs(fd, &fs) < 0 ? neg_errno() : static_cast<long long>(fs.f_type);
}

std::string fd_path(int fd) {
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(n));
    // Not a file system path (an anonymous inode, ...), or one that is gone:
    // judged by the link count, never by the text the kernel appends to a
    // removed one's path (" (deleted)" may be part of a real name).
    struct ::stat st;
    if (path[0] != '/' || ::fstat(fd, &st) < 0 || st.st_nlink == 0) return {};
    return path;
}

std::string dir_path(int dirfd) {
    std::string path = fd_path(dirfd);
    if (path.empty()) return {};

    // Look the path up again, refusing every symlink, and compare.
    int fd = -1;
    if (!g_walk_only && !g_no_openat2) {
        struct open_how how;
        std::memset(&how, 0, sizeof how);
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long r = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
        if (r >= 0) fd = static_cast<int>(r);
        else if (errno != ENOSYS && errno != EPERM) return {};
    }
    // Reached when openat2 was skipped or answered ENOSYS or EPERM; other errors have already
    // ended the check.
    if (fd < 0) {
        int top = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (top < 0) return {};
        // The walk takes paths relative to its start, so the leading slash is dropped: "/a/b"
        // becomes "a/b", and "/" becomes "", which walk_open opens as the start itself.
        fd = walk_open(top, path.substr(1), O_PATH | O_DIRECTORY, 0);
        ::close(top);
        if (fd < 0) return {};
    }
    struct ::stat a, b;
    // Device and inode together identify a directory; an inode number alone can occur on two file
    // systems.
    bool same = ::fstat(fd, &a) == 0 && ::fstat(dirfd, &b) == 0 && a.st_dev == b.st_dev &&
                a.st_ino == b.st_ino;
    ::close(fd);
    return same ? path : std::string{};
}

namespace {
bool plain_name(const std::string& n) {
    return !n.empty() && n.find('/') == std::string::npos && n != "." && n != "..";
}
}  // namespace

int make_dir(int dirfd, const std::string& name, mode_t mode) {
    if (!plain_name(name)) return -EINVAL;
    return ::mkdirat(dirfd, name.c_str(), mode) < 0 ? neg_errno() : 0;
}

void make_dirs(const std::string& path, mode_t mode) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string dir = path.substr(0, at);
        if (::mkdir(dir.c_str(), mode) != 0) continue;
        // The new directory's name made durable in its parent.
        const std::size_t slash = dir.rfind('/');
        const int parent = ::open(slash == 0 ? "/" : dir.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent >= 0) {
            ::fsync(parent);
            ::close(parent);
        }
    }
}

int open_at(int dirfd, const std::string& name, int flags, mode_t mode) {
    // "." and ".." are let through here, unlike in plain_name. A symlink as the final name is
    // followed unless the caller passes O_NOFOLLOW.
    if (name.empty() || name.find('/') != std::string::npos) return -EINVAL;
    int fd = ::openat(dirfd, name.c_str(), flags | O_CLOEXEC, mode);
    return fd < 0 ? neg_errno() : fd;
}

int remove_name(int dirfd, const std::string& name, bool directory) {
    if (!plain_name(name)) return -EINVAL;
    // The flag must match the kind of entry: with AT_REMOVEDIR only an empty directory goes,
    // without it a directory is refused.
    return ::unlinkat(dirfd, name.c_str(), directory ? AT_REMOVEDIR : 0) < 0 ? neg_errno() : 0;
}

namespace {

std::atomic<bool> g_no_noreplace{false}, g_no_links{false};
void (*g_between)() = nullptr;

// renameat2(RENAME_NOREPLACE), or -EINVAL where the file system refuses it
// (as NFS, CIFS and many FUSE file systems do).
int renameat_noreplace(int olddirfd, const char* oldname, int newdirfd, const char* newname) {
    if (g_no_noreplace) return -EINVAL;
    const long r = ::syscall(SYS_renameat2, olddirfd, oldname, newdirfd, newname, RENAME_NOREPLACE);
    if (r == 0) return 0;
    return errno == ENOSYS ? -EINVAL : neg_errno();
}

int link_at(int olddirfd, const char* oldname, int newdirfd, const char* newname) {
    if (g_no_links) return -EPERM;
    return ::linkat(olddirfd, oldname, newdirfd, newname, 0) < 0 ? neg_errno() : 0;
}

bool same_inode(const struct ::stat& a, const struct ::stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name for a moment's use in a directory, free when it was looked at.
std::string spare_name(int dirfd) {
    static unsigned counter = 0;
    std::string n;
    for (int tries = 0; tries < 1000; ++tries) {
        n = ".dirassist-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "~";
        struct ::stat st;
        if (::fstatat(dirfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) < 0) break;  // free (or not to be looked at)
    }
    return n;
}

// The rename without replacing, where the file system has no such rename
// but has hard links: the file is linked under its new name (which fails on
// an existing name), and the old name is then moved aside to a spare name
// and removed only when it is still that very file. When another program
// saved a new version onto the old name in between, that version is what
// was moved aside: it is put back, and the file that was renamed stays
// under its new name alone.
int rename_by_link(int olddirfd, const std::string& oldname, int newdirfd, const std::string& newname) {
    if (const int rc = link_at(olddirfd, oldname.c_str(), newdirfd, newname.c_str()); rc < 0) return rc;
    struct ::stat linked;
    if (::fstatat(newdirfd, newname.c_str(), &linked, AT_SYMLINK_NOFOLLOW) < 0) return neg_errno();
    if (g_between) g_between();
    const std::string aside = spare_name(olddirfd);
    if (::renameat(olddirfd, oldname.c_str(), olddirfd, aside.c_str()) < 0) {
        const int e = neg_errno();
        if (e == -ENOENT) return 0;  // the old name went meanwhile: the file lives on under the new one
        ::unlinkat(newdirfd, newname.c_str(), 0);  // the new name only, the file keeps its old one
        return e;
    }
    struct ::stat moved;
    if (::fstatat(olddirfd, aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(moved, linked)) {
        ::unlinkat(olddirfd, aside.c_str(), 0);
        return 0;
    }
    // Another file: back under the old name, unless yet another one has
    // taken that name since, in which case it keeps the spare name.
    if (::linkat(olddirfd, aside.c_str(), olddirfd, oldname.c_str(), 0) == 0)
        ::unlinkat(olddirfd, aside.c_str(), 0);
    return 0;
}

// The rename without replacing, where the file system has neither such a
// rename nor hard links: the new name is taken first, by a file made with
// O_EXCL (a directory for a directory), and the rename then replaces only
// that placeholder, checked to be still there just before. What is left is
// the moment between that check and the rename.
int rename_over_placeholder(int olddirfd, const std::string& oldname, int newdirfd, const std::string& newname,
                            bool directory) {
    if (directory) {
        if (::mkdirat(newdirfd, newname.c_str(), 0700) < 0) return neg_errno();
    } else {
        const int fd = ::openat(newdirfd, newname.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return neg_errno();
        ::close(fd);
    }
    struct ::stat held;
    if (::fstatat(newdirfd, newname.c_str(), &held, AT_SYMLINK_NOFOLLOW) < 0) return neg_errno();
    auto drop_placeholder = [&] {
        struct ::stat now;
        if (::fstatat(newdirfd, newname.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(now, held))
            ::unlinkat(newdirfd, newname.c_str(), directory ? AT_REMOVEDIR : 0);
    };
    if (g_between) g_between();
    struct ::stat now;
    if (::fstatat(newdirfd, newname.c_str(), &now, AT_SYMLINK_NOFOLLOW) < 0 || !same_inode(now, held))
        return -EEXIST;  // someone else's file now stands there
    if (::renameat(olddirfd, oldname.c_str(), newdirfd, newname.c_str()) < 0) {
        const int e = neg_errno();
        drop_placeholder();
        return e;
    }
    return 0;
}

}  // namespace

void test_rename_fallbacks(bool no_noreplace, bool no_links, void (*between)()) {
    g_no_noreplace = no_noreplace;
    g_no_links = no_links;
    g_between = between;
}

int rename_noreplace(int olddirfd, const std::string& oldname, int newdirfd,
                     const std::string& newname) {
    if (!plain_name(oldname) || !plain_name(newname)) return -EINVAL;
    const int rc = renameat_noreplace(olddirfd, oldname.c_str(), newdirfd, newname.c_str());
    if (rc != -EINVAL) return rc;
    struct ::stat st;
    if (::fstatat(olddirfd, oldname.c_str(), &st, AT_SYMLINK_NOFOLLOW) < 0) return neg_errno();
    if (!S_ISDIR(st.st_mode)) {
        const int by_link = rename_by_link(olddirfd, oldname, newdirfd, newname);
        if (by_link != -EPERM && by_link != -EOPNOTSUPP && by_link != -ENOSYS && by_link != -EMLINK)
            return by_link;
    }
    return rename_over_placeholder(olddirfd, oldname, newdirfd, newname, S_ISDIR(st.st_mode));
}

int move_to_reserved(int olddirfd, const std::string& oldname, int newdirfd, const std::string& newname) {
    if (!plain_name(oldname) || !plain_name(newname)) return -EINVAL;
    const int rc = renameat_noreplace(olddirfd, oldname.c_str(), newdirfd, newname.c_str());
    if (rc != -EINVAL) return rc;
    // The name is reserved; only a file left there without its record (by
    // a crash, say) could stand on it, and that one is kept.
    struct ::stat st;
    if (::fstatat(newdirfd, newname.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return -EEXIST;
    if (g_between) g_between();
    return ::renameat(olddirfd, oldname.c_str(), newdirfd, newname.c_str()) < 0 ? neg_errno() : 0;
}

// Retries only when a signal interrupted the call. Fewer than `n` bytes can come back, and 0 means
// the end of the file.
long long read(int fd, void* buf, std::size_t n) {
    for (;;) {
        ssize_t r = ::read(fd, buf, n);
        if (r >= 0) return r;
        if (errno != EINTR) return neg_errno();
    }
}

long long write(int fd, const void* buf, std::size_t n) {
    std::size_t done = 0;
    const char* p = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t r = ::write(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Bytes already written take precedence over the error: if 600 of 1000 go out and the
            // next call fails, the result is 600. Callers must compare the count with `n` to
            // notice a full disk.
            if (done) break;
            return neg_errno();
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long long>(done);
}

long long seek(int fd, long long off, int whence) {
    off_t r = ::lseek(fd, static_cast<off_t>(off), whence);
    return r < 0 ? neg_errno() : static_cast<long long>(r);
}

// A length beyond the present end extends the file with zero bytes; the file position does not
// move.
int truncate(int fd, long long length) {
    return ::ftruncate(fd, static_cast<off_t>(length)) < 0 ? neg_errno() : 0;
}

int sync_close(Fd fd) {
    // On this early return the Fd parameter still owns the descriptor, and its destructor closes
    // it.
    if (::fsync(fd.get()) < 0) return neg_errno();
    return ::close(fd.release()) < 0 ? neg_errno() : 0;
}

int sync_dir(int dirfd) {
    if (::fsync(dirfd) == 0) return 0;
    if (errno == EBADF) {
        // A descriptor that only names the directory (O_PATH): synced through
        // one opened from it.
        const int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return neg_errno();
        const int rc = ::fsync(fd) == 0 ? 0 : (errno == EINVAL || errno == EROFS ? 0 : neg_errno());
        ::close(fd);
        return rc;
    }
    // Some file systems cannot sync a directory (EINVAL): their entries are
    // as durable as they can make them.
    return errno == EINVAL || errno == EROFS ? 0 : neg_errno();
}


int reserve(int fd, long long length) {
    // Mode 0 also raises the file size to `length` if it was shorter, so a caller that writes less
    // must cut the file afterwards.
    if (::fallocate(fd, 0, 0, static_cast<off_t>(length)) == 0) return 0;
    const int e = errno;
    // Folded into one code so that callers can tell "cannot reserve here" from a real failure such
    // as ENOSPC with a single test.
    return e == ENOSYS || e == EINVAL ? -EOPNOTSUPP : -e;
}

int set_blocking(int fd) {
    // The present flags are read first because F_SETFL replaces the whole set. The change also
    // reaches duplicates of the descriptor, which share these flags.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0) return neg_errno();
    return ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0 ? neg_errno() : 0;
}

int watch_open() {
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return fd < 0 ? neg_errno() : fd;
}

int watch_add(int watchfd, int dirfd, WorkingDir& here) {
    constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                               IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
    // The watch is set on the directory the descriptor holds, named ".":
    // the working directory is moved there for that one call and back to
    // where it is now (the process runs no other thread, and its signal
    // handlers only note the signal, so nothing names a path relative to it
    // meanwhile). Where it is now is the directory of the last call while a
    // statx finds the same mount and inode (a directory held open keeps its
    // inode number, and its mount its number), or without a look when the
    // process never moves it; else it is opened. A lookup of
    // /proc/self/fd/N, the other way, makes a proc inode at every call, a
    // fifth of a scan's time.
    struct ::statx now {};
    constexpr unsigned kWho = STATX_INO | STATX_MNT_ID;
    const bool same = here.fixed && here.fd.ok();  // it cannot have moved
    const bool known =
        same || (::statx(AT_FDCWD, "", AT_EMPTY_PATH, kWho, &now) == 0 && (now.stx_mask & kWho) == kWho);
    const uint64_t dev = makedev(now.stx_dev_major, now.stx_dev_minor);
    const bool moved_since =
        !here.fd.ok() || here.mnt != now.stx_mnt_id || here.dev != dev || here.ino != now.stx_ino;
    if (!same && (!known || moved_since)) {
        here.fd = Fd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        here.mnt = now.stx_mnt_id;
        here.dev = dev;
        here.ino = now.stx_ino;
    }
    if (here.fd.ok()) {
        int wd = 0, e = 0;
        const bool moved = ::fchdir(dirfd) == 0;  // refused where the directory cannot be searched
        if (moved) {
            wd = ::inotify_add_watch(watchfd, ".", kMask);
            e = errno;
            // Back where it was. Should that fail (the directory lost its
            // search right meanwhile), there is nowhere better to be.
            [[maybe_unused]] const int back = ::fchdir(here.fd.get());
        }
        if (!known) here.fd.reset();  // nothing to tell it by next time
        if (moved) return wd < 0 ? -e : wd;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(dirfd);
    const int wd = ::inotify_add_watch(watchfd, self.c_str(), kMask);
    return wd < 0 ? neg_errno() : wd;
}

void watch_close_at_exit(int watchfd) {
    if (watchfd < 0) return;
    // The instance goes in flight on a local socket, together with the
    // receiving end of that socket itself, and every descriptor of ours is
    // closed: nothing outside the kernel can reach the pair any more, and
    // the kernel's collector of such garbage (a worker of its own) drops
    // the last reference and waits out the teardown. Where the message
    // cannot be sent the instance is closed here, and the exit waits.
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, sv) == 0) {
        const int fds[2] = {watchfd, sv[1]};
        char byte = 0;
        struct iovec io = {&byte, 1};
        alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof fds)] = {};
        struct msghdr m {};
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        struct cmsghdr* h = CMSG_FIRSTHDR(&m);
        h->cmsg_level = SOL_SOCKET;
        h->cmsg_type = SCM_RIGHTS;
        h->cmsg_len = CMSG_LEN(sizeof fds);
        std::memcpy(CMSG_DATA(h), fds, sizeof fds);
        if (::sendmsg(sv[0], &m, MSG_NOSIGNAL) == 1) {
            // Ours first: the last reference must be the one in flight.
            // Were the collector to drop that one while this process still
            // held the descriptor, closing it here would be the last
            // reference, and the teardown would be waited out after all.
            ::close(watchfd);
            watchfd = -1;
        }
        ::close(sv[1]);
        ::close(sv[0]);
    }
    if (watchfd >= 0) ::close(watchfd);
}

int mounts_open() {
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    return fd < 0 ? neg_errno() : fd;
}

int poll_changes(int watchfd, int mountsfd) {
    struct pollfd p[2] = {{watchfd, POLLIN, 0}, {mountsfd, POLLPRI, 0}};
    int n = 0;
    for (;;) {
        n = ::poll(p, 2, 0);
        if (n >= 0 || errno != EINTR) break;
    }
    if (n <= 0) return 0;
    return ((p[0].revents & POLLIN) ? 1 : 0) | ((p[1].revents & (POLLPRI | POLLERR)) ? 2 : 0);
}

int changes_open() {
    const int fd = ::epoll_create1(EPOLL_CLOEXEC);
    return fd < 0 ? neg_errno() : fd;
}

int changes_add(int changesfd, int fd, int which) {
    struct epoll_event e {};
    e.events = which == 1 ? EPOLLIN : EPOLLPRI;
    e.data.u32 = static_cast<uint32_t>(which);
    return ::epoll_ctl(changesfd, EPOLL_CTL_ADD, fd, &e) < 0 ? neg_errno() : 0;
}

int changes_ready(int changesfd) {
    struct epoll_event e[2];
    int n = 0;
    for (;;) {
        n = ::epoll_wait(changesfd, e, 2, 0);
        if (n >= 0 || errno != EINTR) break;
    }
    int got = 0;
    for (int i = 0; i < n; ++i) got |= static_cast<int>(e[i].data.u32);
    return got;
}

// The kernel answers a removal with an IN_IGNORED event, so watch_read can still deliver this
// number afterwards.
int watch_remove(int watchfd, int wd) {
    return ::inotify_rm_watch(watchfd, wd) < 0 ? neg_errno() : 0;
}

int watch_read(int watchfd, std::vector<WatchEvent>& out) {
    alignas(struct inotify_event) char buf[8192];
    for (;;) {
        ssize_t n = ::read(watchfd, buf, sizeof buf);
        // EAGAIN is the normal end, an empty queue; it relies on the IN_NONBLOCK set in
        // watch_open.
        if (n < 0) return errno == EAGAIN ? 0 : neg_errno();
        if (n == 0) return 0;
        // A read that left room for the longest event took all there was.
        const bool all = static_cast<std::size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buf;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(buf + at);
            WatchEvent e;
            // When the kernel's queue overflows, an event with number -1 and IN_Q_OVERFLOW arrives
            // and is passed on like the rest; it belongs to no watch and means that events were
            // lost.
            e.wd = ev->wd;
            e.mask = ev->mask;
            // The kernel pads the name with zero bytes up to `len`, so the text is cut at the
            // first one, while the step to the next event uses the full `len`.
            if (ev->len) e.name.assign(ev->name, strnlen(ev->name, ev->len));
            out.push_back(std::move(e));
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
        }
        // The longest event takes 16 + 255 + 1 = 272 bytes, so a read of up to 7920 of the 8192
        // bytes ends here and saves another call; a fuller one goes round again.
        if (all) return 0;
    }
}

}  // namespace pc::dos::host
