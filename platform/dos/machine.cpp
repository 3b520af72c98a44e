// SPDX-License-Identifier: MIT
#include "dos/machine.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "dos/trash.h"
#include "hooks.h"

namespace pc::dos {

namespace {

// Stored XORed with the search id in the DTA, so that find_next can tell a record find_first
// filled in from other bytes.
constexpr uint32_t kSearchCheck = 0x5A5AA5A5u;
// Each search may hold a directory open, and a program can drop one without running it to its end.
// When the table is full, find_first discards the search with the lowest id, and a later find-next
// on it reports no more files.
constexpr std::size_t kMaxSearches = 64;

// Length of the components joined by backslashes, without drive or leading backslash: {"WORK",
// "SRC"} gives 4, then 4 + 3 + 1 = 8. This is the figure held against kMaxCurDir.
std::size_t dos_length(const std::vector<std::string>& comps) {
    std::size_t n = 0;
    for (const auto& c : comps) n += c.size() + (n ? 1 : 0);
    return n;
}

// Hidden, system and directory entries show up only when the mask asks for them; other attributes,
// such as read-only, do not keep an entry out. Only the low byte is judged here, as find_next
// handles the high byte itself.
bool mask_admits(uint8_t attr, uint16_t mask) {
    if ((mask & 0xFF) == kVolume) return false;  // volume label only: there are none
    if ((attr & kHidden) && !(mask & kHidden)) return false;
    if ((attr & kSystem) && !(mask & kSystem)) return false;
    if ((attr & kDirectory) && !(mask & kDirectory)) return false;
    return true;
}

// Written byte by byte, low byte first, so neither the host's byte order nor the alignment of the
// DTA matters.
void put16(uint8_t* p, uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
void put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF; }
// The cast keeps a top byte of 80h or more from being shifted into the sign bit of an int.
uint32_t get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The DOS name an 11-byte form stands for ("FOO     TXT" -> "FOO.TXT").
std::string fcb_name(const Fcb& f) {
    // For a part that is all blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole part is erased. An empty extension then leaves out the dot as well.
    std::string base(f.data(), 8), ext(f.data() + 8, 3);
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? base : base + "." + ext;
}

// Clears from the attribute on and leaves the bytes before it alone: they hold the search id and
// its check, which the next find_next reads. The name field has 13 bytes (1Eh to 2Ah), so copying
// at most 12 keeps a terminating zero.
void fill_dta(uint8_t* dta, const EntryInfo& e) {
    std::memset(dta + kDtaAttr, 0, kDtaSize_ - kDtaAttr);
    dta[kDtaAttr] = e.attr;
    put16(dta + kDtaTime, e.time);
    put16(dta + kDtaDate, e.date);
    put32(dta + kDtaSize, e.size);
    std::memcpy(dta + kDtaName, e.name.data(), std::min<std::size_t>(e.name.size(), 12));
}

}  // namespace

// ---- internal state ----------------------------------------------------------

// A search keeps the directory it lists open, and its listing, from its
// find-first to its last find-next.
struct Machine::Search {
    int drive = 0;
    int root = -1;  // the drive root (the machine's own descriptor)
    std::shared_ptr<const host::Fd> dir;
    std::string rel;
    bool at_root = false;
    Fcb pattern{};
    uint16_t mask = 0;
    std::shared_ptr<const Listing> list;
    long next = 0;  // -2: ".", -1: "..", then listing positions
    long end = 0;   // the position after the last one to look at
    long first = 0; // where the listing positions start after "." and ".."
    // The directory's stat taken by find-first's lookup, for its "." (the
    // entries after it are stat'ed when reported).
    std::optional<struct ::stat> dot_st;
    // The directory lies on another file system mounted inside the drive:
    // it is not held open between calls (that would keep the mount busy),
    // but opened again by each find-next and checked to be the same.
    bool reopen = false;
};

struct Machine::Handle {
    enum Kind { Free, Console, Null, File } kind = Free;
    // Open for Kind File only; the device kinds have no descriptor behind them.
    host::Fd fd;
    // 0 read, 1 write, 2 both, checked by read and write on each call.
    uint8_t access = 0;
};

// ---- drives ---------------------------------------------------------------------

Machine::Machine(const Config& cfg)
    : host_(usable_drives(cfg)), trash_(cfg.trash), config_dir_(cfg.config_dir), handles_(kHandles),
      tree_(cfg.fixed_working_dir) {
    handles_[0].kind = handles_[1].kind = handles_[2].kind = Handle::Console;
    handles_[3].kind = handles_[4].kind = Handle::Null;
    dta_ = psp_.data() + 0x80;
    // Every drive's directory is opened now, once (root_fd).
    for (int d = 0; d < kDrives; ++d) root_fd(d);
    const StartPlace start = start_place(host_, cfg.start_dir);
    cur_drive_ = start.drive;
    if (start.held)
        if (auto comps = dos_comps(start.drive, start.comps); comps && dos_length(*comps) <= kMaxCurDir)
            cwd_[start.drive] = std::move(*comps);
}

// Defined here because Search and Handle are complete only in this file, and destroying searches_
// and handles_ needs the complete types.
Machine::~Machine() = default;

// A drive without a host directory has an empty path in host_. The range check comes first, so
// callers may pass a drive number unchecked.
bool Machine::mapped(int d) const { return d >= 0 && d < kDrives && !host_[d].empty(); }

bool Machine::ready(int d) const { return root_fd(d) >= 0; }

// A drive's directory is opened once, when the machine is made (or, when it
// was missing then, at the first use that finds it), and everything on the
// drive is looked up beneath that descriptor for the rest of the run:
// renaming the directory away, or putting a link or another directory in
// its place, changes nothing the program reaches. Once the directory itself
// is removed the drive is not ready.
int Machine::root_fd(int d, struct ::stat* st) const {
    if (!mapped(d)) return -1;
    auto& root = roots_[d];
    if (!root) {
        int fd = host::open_root(host_[d]);
        if (fd < 0) return -1;
        root = std::make_shared<const host::Fd>(fd);
    }
    return host::dir_alive(root->get(), st) ? root->get() : -1;
}

bool Machine::select_drive(int d) {
    if (!mapped(d)) return false;
    cur_drive_ = d;
    return true;
}

// Joins what cwd_ holds without looking at the host, so it answers for a mapped drive even when
// that drive is not ready.
Result<std::string> Machine::current_dir(int d) const {
    if (!mapped(d)) return fail<std::string>(Err::InvalidDrive);
    std::string s;
    for (const auto& c : cwd_[d]) s += (s.empty() ? "" : "\\") + c;
    return {s};
}

// Compares whole components, not text: with the current directory A\B, {"A"} and {"A", "B"} match,
// while {"A", "B", "C"} does not. An empty list, the root, matches any current directory.
bool Machine::is_cwd_or_above(int drive, const std::vector<std::string>& comps) const {
    const auto& cwd = cwd_[drive];
    return cwd.size() >= comps.size() && std::equal(comps.begin(), comps.end(), cwd.begin());
}

// ---- directory services --------------------------------------------------------

Err Machine::chdir(const std::string& path) {
    auto r = resolve(path, false, true, Want::directories);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    std::vector<std::string> comps = std::move(w.comps);
    if (!w.leaf.empty()) {
        if (!w.entry) return Err::PathNotFound;
        const auto d = tree_.step(*w.node, w.fd(), w.root, w.rel, w.host, w.list->ino_of(*w.entry), w.root_dev);
        if (!d.node) return from_errno(-d.err) == Err::NotReady ? Err::NotReady : Err::PathNotFound;
        comps.push_back(std::move(w.leaf));
    }
    if (dos_length(comps) > kMaxCurDir) return Err::PathNotFound;
    cwd_[w.drive] = std::move(comps);
    return Err::None;
}

Err Machine::mkdir(const std::string& path) {
    auto r = resolve(path, false, true);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    if (w.leaf.empty() || w.entry) return Err::AccessDenied;
    auto comps = w.comps;
    comps.push_back(w.leaf);
    if (dos_length(comps) > kMaxCurDir) return Err::PathNotFound;
    const std::string name = host_form(w.leaf);
    int rc = host::make_dir(w.fd(), name, 0777);
    if (rc == -EEXIST) return Err::AccessDenied;
    if (rc < 0) return from_errno(-rc);
    tree_.added(*w.node, name, false);
    tree_.claim_name(*w.node, w.leaf);
    return Err::None;
}

Err Machine::rmdir(const std::string& path) {
    auto r = resolve(path, false, true);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    if (w.leaf.empty()) return Err::AccessDenied;  // the root
    if (!w.entry) return Err::PathNotFound;
    struct ::stat st;
    if (host::stat_at(w.fd(), w.host, st) < 0) return Err::PathNotFound;
    if (S_ISLNK(st.st_mode)) return Err::AccessDenied;  // never through a link
    if (!S_ISDIR(st.st_mode)) return Err::PathNotFound;
    auto comps = w.comps;
    comps.push_back(w.leaf);
    if (is_cwd_or_above(w.drive, comps)) return Err::AccessDenied;
    tree_.before_removal(*w.node, w.fd());
    int rc = host::remove_name(w.fd(), w.host, true);
    if (rc == -ENOTEMPTY || rc == -EEXIST) return Err::AccessDenied;
    if (rc == -ENOTDIR) return Err::PathNotFound;
    if (rc < 0) return from_errno(-rc);
    tree_.removed(*w.node, w.fd(), w.host, false);
    return Err::None;
}

Err Machine::unlink(const std::string& path) {
    auto r = resolve(path, false, false);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    if (w.leaf.empty()) return Err::AccessDenied;
    if (!w.entry) return Err::FileNotFound;
    auto e = entry_info(w.root, w.fd(), w.rel, w.host, w.dos, nullptr, &w.entry_st);
    if (!e) return Err::FileNotFound;
    if (e->attr & (kDirectory | kReadOnly)) return Err::AccessDenied;
    tree_.before_removal(*w.node, w.fd());
    // A link goes, not its target. With the trash, a file that cannot be
    // moved there stays, and the delete is refused (access denied).
    int rc = trash_ ? host::trash_at(w.fd(), w.host, &w.entry_st, static_cast<dev_t>(w.root_dev))
                    : host::remove_name(w.fd(), w.host, false);
    if (trash_ && rc == host::kNoTrash) {
        // Noted for the one line the program writes after the erase.
        trash_refused_ = host::dir_path(w.fd());
        rc = -EACCES;
    }
    if (rc == -EISDIR) return Err::AccessDenied;
    if (rc < 0) return from_errno(-rc);
    tree_.removed(*w.node, w.fd(), w.host, trash_);
    return Err::None;
}

Err Machine::rename(const std::string& from, const std::string& to) {
    auto a = resolve(from, false, false);
    if (!a.ok()) return a.err;
    Where& s = a.value;
    const int to_drive = drive_prefix(to).value_or(cur_drive_);
    if (to_drive != s.drive) return Err::NotSameDevice;
    if (s.leaf.empty() || !s.entry) return Err::FileNotFound;
    auto b = resolve(to, false, false);
    if (!b.ok()) return b.err == Err::FileNotFound ? Err::PathNotFound : b.err;
    Where& t = b.value;
    if (t.leaf.empty()) return Err::PathNotFound;
    if (t.entry) return Err::AccessDenied;
    auto e = entry_info(s.root, s.fd(), s.rel, s.host, s.dos, nullptr, &s.entry_st);
    if (!e) return Err::FileNotFound;
    if (e->attr & kDirectory) {
        // Directories take a new name in place; they do not move.
        if (t.rel != s.rel) return Err::AccessDenied;
        auto comps = s.comps;
        comps.push_back(s.leaf);
        for (int d = 0; d < kDrives; ++d)
            if (host_[d] == host_[s.drive] && is_cwd_or_above(d, comps)) return Err::AccessDenied;
    }
    const std::string name = host_form(t.leaf);
    int rc = host::rename_noreplace(s.fd(), s.host, t.fd(), name);
    if (rc == -EEXIST || rc == -ENOTEMPTY) return Err::AccessDenied;
    if (rc < 0) return from_errno(-rc);
    tree_.removed(*s.node, s.fd(), s.host, true);
    tree_.added(*t.node, name, true);
    tree_.claim_name(*t.node, t.leaf);
    return Err::None;
}

Result<uint8_t> Machine::get_attr(const std::string& path) {
    auto r = resolve(path, false, false);
    if (!r.ok()) return fail<uint8_t>(r.err);
    Where& w = r.value;
    if (w.leaf.empty() || !w.entry) return fail<uint8_t>(Err::FileNotFound);
    auto e = entry_info(w.root, w.fd(), w.rel, w.host, w.dos, nullptr, &w.entry_st);
    if (!e) return fail<uint8_t>(Err::FileNotFound);
    return {e->attr};
}

Result<DiskFree> Machine::disk_free(int d) {
    if (!mapped(d)) return fail<DiskFree>(Err::InvalidDrive);
    const int root = root_fd(d);
    if (root < 0) return fail<DiskFree>(Err::NotReady);
    struct ::statvfs sv;
    if (host::statvfs_fd(root, sv) < 0) return fail<DiskFree>(Err::NotReady);
    unsigned long long bsize = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
    if (bsize == 0) bsize = 512;
    // A cluster is the host's block; blocks beyond 32 KB are counted as
    // 32 KB clusters so that the cluster size always fits 16 bits.
    unsigned long long cluster = std::min<unsigned long long>(bsize, 32768);
    DiskFree f;
    // Blocks of 4096 give sectors of 512 and 8 to a cluster; blocks of 65536 count as 32768, hence
    // 64 to a cluster. A size that is no multiple of 512 becomes a single sector per cluster.
    f.bytes_per_sector = static_cast<uint16_t>(cluster % 512 == 0 ? 512 : cluster);
    f.sectors_per_cluster = static_cast<uint16_t>(cluster / f.bytes_per_sector);
    // Multiplied out in 64 bits before dividing, because a block may span several clusters: 100
    // blocks of 65536 bytes are 200 clusters of 32768.
    unsigned long long total = static_cast<unsigned long long>(sv.f_blocks) * sv.f_frsize / cluster;
    unsigned long long avail = static_cast<unsigned long long>(sv.f_bavail) * sv.f_frsize / cluster;
    // The counts have 16 bits, so larger volumes are reported at the ceiling: with 4096-byte
    // clusters, 65535 of them, just under 256 MB.
    f.total_clusters = static_cast<uint16_t>(std::min<unsigned long long>(total, 0xFFFF));
    f.avail_clusters = static_cast<uint16_t>(std::min<unsigned long long>(avail, 0xFFFF));
    return {f};
}

// ---- handles ----------------------------------------------------------------------

int Machine::free_handle() const {
    // The lowest free number is handed out, so a program that closes a handle and opens a file at
    // once gets a predictable one.
    for (int i = 0; i < kHandles; ++i)
        if (handles_[i].kind == Handle::Free) return i;
    return -1;
}

// Counts the devices as well: a new machine reports 5.
int Machine::open_handles() const {
    int n = 0;
    for (const auto& h : handles_) n += h.kind != Handle::Free;
    return n;
}

Result<uint16_t> Machine::open(const std::string& path, uint8_t access) {
    access &= 0x07;  // sharing and inheritance bits are not modelled
    if (access > 2) return fail<uint16_t>(Err::InvalidAccess);
    auto r = resolve(path, false, false);
    if (!r.ok()) return fail<uint16_t>(r.err);
    Where& w = r.value;
    if (w.leaf.empty()) return fail<uint16_t>(Err::AccessDenied);
    if (!w.entry) return fail<uint16_t>(Err::FileNotFound);
    struct ::stat st;
    auto e = entry_info(w.root, w.fd(), w.rel, w.host, w.dos, &st, &w.entry_st);
    if (!e) return fail<uint16_t>(Err::FileNotFound);
    if (e->attr & kDirectory) return fail<uint16_t>(Err::AccessDenied);
    if (access != 0 && ((e->attr & kReadOnly) || st.st_size > 0xFFFFFFFFLL))
        return fail<uint16_t>(Err::AccessDenied);
    int h = free_handle();
    if (h < 0) return fail<uint16_t>(Err::TooManyOpenFiles);
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    host::Fd fd(host::open_beneath(w.root, join_rel(w.rel, w.host),
                                   flags | O_NONBLOCK | O_NOCTTY));
    if (!fd.ok()) return fail<uint16_t>(from_errno(-fd.get()));
    if (host::stat_fd(fd.get(), st) < 0 || !S_ISREG(st.st_mode) || host::reached_trash(w.root, fd.get()))
        return fail<uint16_t>(Err::AccessDenied);
    host::set_blocking(fd.get());
    handles_[h].kind = Handle::File;
    handles_[h].fd = std::move(fd);
    handles_[h].access = access;
    return {static_cast<uint16_t>(h)};
}

Result<uint16_t> Machine::open_settings_file(const std::string& name) {
    // Only a plain name gets through, so the lookup cannot leave config_dir_ by way of a slash or
    // "..".
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return fail<uint16_t>(Err::FileNotFound);
    const int h = free_handle();
    if (h < 0) return fail<uint16_t>(Err::TooManyOpenFiles);
    host::Fd fd(host::open_settings(config_dir_, name));
    if (!fd.ok()) return fail<uint16_t>(from_errno(-fd.get()));
    struct ::stat st;
    if (host::stat_fd(fd.get(), st) < 0 || !S_ISREG(st.st_mode)) return fail<uint16_t>(Err::AccessDenied);
    host::set_blocking(fd.get());
    handles_[h].kind = Handle::File;
    handles_[h].fd = std::move(fd);
    handles_[h].access = 0;
    return {static_cast<uint16_t>(h)};
}

Result<uint16_t> Machine::create_impl(const std::string& path, uint16_t attr, bool is_new) {
    if (attr & (kVolume | kDirectory)) return fail<uint16_t>(Err::AccessDenied);
    auto r = resolve(path, false, false);
    if (!r.ok()) return fail<uint16_t>(r.err == Err::FileNotFound ? Err::PathNotFound : r.err);
    Where& w = r.value;
    if (w.leaf.empty()) return fail<uint16_t>(Err::AccessDenied);
    int h = free_handle();
    if (h < 0) return fail<uint16_t>(Err::TooManyOpenFiles);
    host::Fd fd;
    if (w.entry) {
        if (is_new) return fail<uint16_t>(Err::FileExists);
        struct ::stat st;
        auto e = entry_info(w.root, w.fd(), w.rel, w.host, w.dos, &st, &w.entry_st);
        if (!e || (e->attr & (kDirectory | kReadOnly)) || st.st_size > 0xFFFFFFFFLL)
            return fail<uint16_t>(Err::AccessDenied);
        fd = host::Fd(host::open_beneath(w.root, join_rel(w.rel, w.host),
                                         O_RDWR | O_NONBLOCK | O_NOCTTY));
        if (!fd.ok()) return fail<uint16_t>(from_errno(-fd.get()));
        if (host::stat_fd(fd.get(), st) < 0 || !S_ISREG(st.st_mode) ||
            host::reached_trash(w.root, fd.get()))
            return fail<uint16_t>(Err::AccessDenied);
        host::set_blocking(fd.get());
        int rc = host::truncate(fd.get(), 0);
        if (rc < 0) return fail<uint16_t>(from_errno(-rc));
    } else {
        // New names are made in upper case, as DOS stores them, in UTF-8.
        // O_EXCL also keeps the call from following a link that is not shown.
        mode_t mode = (attr & kReadOnly) ? 0444 : 0666;
        const std::string name = host_form(w.leaf);
        fd = host::Fd(host::open_beneath(w.root, join_rel(w.rel, name),
                                         O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, mode));
        if (!fd.ok()) {
            if (fd.get() == -EEXIST) return fail<uint16_t>(is_new ? Err::FileExists : Err::AccessDenied);
            return fail<uint16_t>(from_errno(-fd.get()));
        }
        tree_.added(*w.node, name, false);
        tree_.claim_name(*w.node, w.leaf);
    }
    handles_[h].kind = Handle::File;
    handles_[h].fd = std::move(fd);
    handles_[h].access = 2;
    return {static_cast<uint16_t>(h)};
}

Result<uint16_t> Machine::create(const std::string& path, uint16_t attr) {
    return create_impl(path, attr, false);
}

Result<uint16_t> Machine::create_new(const std::string& path, uint16_t attr) {
    return create_impl(path, attr, true);
}

// The standard handles 0 to 4 can be closed too, and their numbers then go to the next files
// opened.
Err Machine::close(uint16_t h) {
    if (h >= kHandles || handles_[h].kind == Handle::Free) return Err::InvalidHandle;
    handles_[h].fd.reset();
    handles_[h].kind = Handle::Free;
    return Err::None;
}

Result<uint16_t> Machine::read(uint16_t h, void* buf, uint16_t n) {
    if (h >= kHandles || handles_[h].kind == Handle::Free) return fail<uint16_t>(Err::InvalidHandle);
    Handle& hd = handles_[h];
    if (hd.kind != Handle::File) return {0};  // no console input through files; devices read empty
    if (hd.access == 1) return fail<uint16_t>(Err::AccessDenied);
    // May give fewer bytes than asked for; 0 at the end of the file is a success, not an error.
    long long r = host::read(hd.fd.get(), buf, n);
    if (r < 0) return fail<uint16_t>(from_errno(static_cast<int>(-r)) == Err::GeneralFailure
                                         ? Err::ReadFault : Err::AccessDenied);
    return {static_cast<uint16_t>(r)};
}

Result<uint16_t> Machine::write(uint16_t h, const void* buf, uint16_t n) {
    if (h >= kHandles || handles_[h].kind == Handle::Free) return fail<uint16_t>(Err::InvalidHandle);
    Handle& hd = handles_[h];
    if (hd.kind == Handle::Console) {
        if (n) hooks::console_write(static_cast<const char*>(buf), n);
        return {n};
    }
    if (hd.kind == Handle::Null) return {n};
    if (hd.access == 0) return fail<uint16_t>(Err::AccessDenied);
    // Needed twice: as the new length when n is 0, and to see how far the file may still grow.
    long long pos = host::seek(hd.fd.get(), 0, SEEK_CUR);
    if (pos < 0) return fail<uint16_t>(from_errno(static_cast<int>(-pos)));
    if (n == 0) {
        // A write of no bytes sets the length to the file pointer: longer
        // appends zero bytes, shorter cuts.
        int rc = host::truncate(hd.fd.get(), pos);
        if (rc < 0) return fail<uint16_t>(from_errno(-rc));
        return {0};
    }
    // Keeps the file within 32-bit positions: at FFFFFFFAh there is room for 5 bytes, so a write
    // of 10 is cut to 5. With no room left the count is 0, the same answer as for a full disk.
    long long room = 0xFFFFFFFFLL - pos;
    if (room <= 0) return {0};
    std::size_t len = std::min<long long>(n, room);
    long long r = host::write(hd.fd.get(), buf, len);
    if (r == -ENOSPC || r == -EDQUOT || r == -EFBIG) return {0};  // disk full: fewer bytes, as DOS
    if (r < 0) return fail<uint16_t>(from_errno(static_cast<int>(-r)));
    return {static_cast<uint16_t>(r)};
}

Result<uint32_t> Machine::seek(uint16_t h, int32_t off, uint8_t whence) {
    if (h >= kHandles || handles_[h].kind == Handle::Free) return fail<uint32_t>(Err::InvalidHandle);
    Handle& hd = handles_[h];
    if (whence > 2) return fail<uint32_t>(Err::InvalidFunction);
    if (hd.kind != Handle::File) return {0};
    long long base = 0;
    if (whence == 1) base = host::seek(hd.fd.get(), 0, SEEK_CUR);
    if (whence == 2) base = host::seek(hd.fd.get(), 0, SEEK_END);
    if (base < 0) return fail<uint32_t>(from_errno(static_cast<int>(-base)));
    // Added in 64 bits, so the sum cannot wrap. In a file of 100 bytes, whence 2 with -10 gives
    // 90, and -101 gives a negative target, which is refused with the pointer unmoved unless
    // whence 2 has already taken it to the end.
    long long target = base + off;
    if (target < 0) return fail<uint32_t>(Err::InvalidFunction);
    long long r = host::seek(hd.fd.get(), target, SEEK_SET);
    if (r < 0) return fail<uint32_t>(from_errno(static_cast<int>(-r)));
    return {r > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(r)};
}

// ---- find first / next ------------------------------------------------------------

Err Machine::find_first(const std::string& pattern, uint16_t mask, uint8_t* dta) {
    if (!dta) return Err::InvalidData;
    // Required directories (10h in the high byte): the files of the
    // directory are passed over, and need not be listed.
    auto r = resolve(pattern, true, false, (mask >> 8) & kDirectory ? Want::directories : Want::everything);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    if (w.leaf.empty()) return Err::NoMoreFiles;
    tree_.searched(*w.node);
    auto s = std::make_unique<Search>();
    s->drive = w.drive;
    s->root = w.root;
    s->dir = std::move(w.dir);
    s->rel = w.rel;
    s->at_root = w.comps.empty();
    s->pattern = to_fcb(w.leaf);
    s->mask = mask;
    s->list = w.list;
    s->dot_st = w.dir_st;
    if (!s->at_root && w.node->dev != w.root_dev) {
        s->dir.reset();
        s->reopen = true;
    }
    s->next = s->at_root ? 0 : -2;
    s->end = static_cast<long>(s->list->names.size());
    // A name without wildcards matches one entry at most: that one is
    // looked up instead of matched against every entry.
    if (std::find(s->pattern.begin(), s->pattern.end(), '?') == s->pattern.end()) {
        const Listing::Name* n = s->list->find(fcb_name(s->pattern));
        s->end = n ? n - s->list->names.data() + 1 : 0;
        if (s->next >= 0) s->next = n ? s->end - 1 : 0;
        else s->first = n ? s->end - 1 : 0;
    }
    uint32_t id = next_search_++;
    if (next_search_ == 0) next_search_ = 1;
    while (searches_.size() >= kMaxSearches) searches_.erase(searches_.begin());
    searches_[id] = std::move(s);
    std::memset(dta, 0, kDtaSize_);
    dta[0] = static_cast<uint8_t>(w.drive + 1);
    std::memcpy(dta + 1, searches_[id]->pattern.data(), 11);
    dta[0x0C] = static_cast<uint8_t>(mask);
    put32(dta + 0x0D, id);
    put32(dta + 0x11, id ^ kSearchCheck);
    return find_next(dta);
}

Err Machine::find_next(uint8_t* dta) {
    if (!dta) return Err::InvalidData;
    uint32_t id = get32(dta + 0x0D);
    if ((get32(dta + 0x11) ^ kSearchCheck) != id) return Err::NoMoreFiles;
    auto it = searches_.find(id);
    if (it == searches_.end()) return Err::NoMoreFiles;
    Search& s = *it->second;
    host::Fd reopened;
    int dirfd = s.dir ? s.dir->get() : -1;
    if (s.reopen) {
        host::Fd d(host::open_beneath(s.root, s.rel, O_RDONLY | O_DIRECTORY));
        struct ::stat st;
        if (!d.ok() || host::stat_fd(d.get(), st) < 0 || static_cast<uint64_t>(st.st_dev) != s.list->dev ||
            static_cast<uint64_t>(st.st_ino) != s.list->ino) {
            searches_.erase(it);
            return Err::NoMoreFiles;  // the directory searched is not there any more
        }
        reopened = std::move(d);
        dirfd = reopened.get();
    }
    while (s.next < 0) {
        const std::string dot = s.next == -2 ? "." : "..";
        s.next = s.next == -1 ? s.first : s.next + 1;
        if (!(s.mask & kDirectory) || !fcb_match(s.pattern, to_fcb(dot))) continue;
        struct ::stat st;
        // "." and ".." both report the directory's own time, read once.
        if (!s.dot_st) {
            if (host::stat_fd(dirfd, st) < 0) continue;
            s.dot_st = st;
        }
        st = *s.dot_st;
        EntryInfo e;
        e.name = dot;
        e.attr = kDirectory;
        dos_time(st.st_mtim.tv_sec, e.time, e.date);
        fill_dta(dta, e);
        return Err::None;
    }
    // The high byte of the mask holds the attributes an entry must have
    // (10h: directories only), as the long-name search has them; a plain
    // file is then passed over by its directory entry's type alone.
    const bool dirs_only = (s.mask >> 8) & kDirectory;
    // *.* (every position a '?') matches every name without a look at it.
    const bool any_name = std::all_of(s.pattern.begin(), s.pattern.end(), [](char c) { return c == '?'; });
    while (s.next < s.end) {
        const auto& n = s.list->names[static_cast<std::size_t>(s.next++)];
        if (dirs_only && n.type == DT_REG) continue;
        if (!any_name && !fcb_match(s.pattern, to_fcb(s.list->dos(n)))) continue;
        auto e = entry_info(s.root, dirfd, s.rel, std::string(s.list->host(n)), std::string(s.list->dos(n)));
        if (!e || !mask_admits(e->attr, s.mask)) continue;
        if (dirs_only && !(e->attr & kDirectory)) continue;
        fill_dta(dta, *e);
        // Nothing is left to look at: the search (and its directory) ends
        // now; the next find-next says so as it would have.
        if (s.next >= s.end) searches_.erase(it);
        return Err::None;
    }
    searches_.erase(it);
    return Err::NoMoreFiles;
}

// ---- the machine of the process ----------------------------------------------------

namespace {
// A static inside a function is made on first use, so the order in which files initialise their
// globals does not matter.
std::unique_ptr<Machine>& slot() {
    static std::unique_ptr<Machine> m;
    return m;
}
}  // namespace

namespace {

// The top of the host file system that holds `dir`: the highest directory
// above it on the same device.
std::string volume_top(std::string dir) {
    struct ::stat st;
    if (dir.empty() || host::stat_path(dir, st) < 0) return dir;
    // Climbs while the parent is on the same device: with a disk mounted at /mnt/usb,
    // "/mnt/usb/docs" gives "/mnt/usb", as /mnt has another device number. A parent that cannot be
    // stat'ed ends the climb as well.
    while (dir != "/") {
        const std::size_t slash = dir.rfind('/');
        if (slash == std::string::npos) break;
        const std::string up = slash == 0 ? "/" : dir.substr(0, slash);
        struct ::stat ust;
        if (host::stat_path(up, ust) < 0 || ust.st_dev != st.st_dev) break;
        dir = up;
    }
    return dir;
}

}  // namespace

std::string Machine::take_trash_refusal() {
    // Worked out before the field is cleared. An empty field comes back as an empty string, so one
    // refusal is reported once.
    std::string volume = volume_top(trash_refused_);
    trash_refused_.clear();
    return volume;
}

Machine& machine() {
    auto& m = slot();
    if (!m) m = std::make_unique<Machine>(config_from_settings(settings()));
    return *m;
}

// Destroys the machine installed before, along with its handles and searches; references obtained
// earlier from machine() are then invalid.
void install_machine(std::unique_ptr<Machine> m) { slot() = std::move(m); }

void end_of_run() {
    // Asks slot() rather than machine(), which would create a machine just to end it.
    if (slot()) slot()->end_of_run();
}

}  // namespace pc::dos
