// SPDX-License-Identifier: MIT
// The listing and name cache: what a host directory shows as to DOS. Each
// directory (by device and inode) keeps, for the whole run, the generated
// NAME~N.EXT names ever issued in it and its last listing, so that a host
// name keeps its DOS name and a generated name never passes to another file.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dos/hostops.h"
#include "dos/names.h"

namespace pc::dos {

// Attribute bits.
inline constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                         kDirectory = 0x10, kArchive = 0x20;

// What find-first/next and get-attributes report about one entry.
struct EntryInfo {
    std::string name;  // DOS name
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;  // DOS packed, local time
    uint32_t size = 0;            // 0xFFFFFFFF for files beyond 32 bits
};

// DOS packed date and time of a host time stamp, in local time.
void dos_time(std::time_t t, uint16_t& time, uint16_t& date);

// A host path below a drive root with one more name.
std::string join_rel(const std::string& rel, const std::string& name);

// One directory as DOS sees it.
struct Listing {
    struct Name {
        std::string host, dos;
        Fcb fcb;
        unsigned char type = 0;  // the entry's d_type (DT_LNK for a link)
    };
    uint64_t dev = 0, ino = 0;        // the directory's
    // False for a listing of the entries that may be directories only (every
    // shown entry but the regular files), each under the name a complete
    // listing gives it: what a lookup of a directory or a search for
    // directories needs.
    bool complete = true;
    // -errno when the directory could not be read (a network or FUSE file
    // system that lost its server, say): no names, and never kept.
    int error = 0;
    std::vector<Name> names;          // those shown, in host name order
    std::vector<uint32_t> dos_order;  // positions in names, in DOS name order
    const Name* find(const std::string& dos) const;
    const Name* find_host(const std::string& host) const;
};

// The machine's one inotify instance, shared by the listing cache and the
// directory list's watch (one instance: the kernel takes a while to tear
// each down when the process ends). A directory watched by both has one
// watch, held until neither wants it; every event goes to both readers.
class WatchHub {
public:
    enum Reader { kCache, kList };
    WatchHub() = default;
    WatchHub(const WatchHub&) = delete;
    WatchHub& operator=(const WatchHub&) = delete;
    // Watches an open directory (see host::watch_add): its watch number, or
    // -errno (also when inotify is not there). Each add is released once;
    // the watches still held go with the instance. `st`, when given, is the
    // directory's stat just taken.
    int add(int dirfd, const struct ::stat* st = nullptr);
    void release(int wd);
    // The watch number of a watched directory (device and inode), or -1.
    int watch_of(std::pair<uint64_t, uint64_t> dir) const;
    // The events `r` has not yet taken, read without waiting.
    void take(Reader r, std::vector<host::WatchEvent>& out);
    // Drops what `r` has not yet taken.
    void forget(Reader r);
    bool active() const { return !refs_.empty(); }
    // The run ends: the instance is let go without the process waiting for
    // the kernel to tear it down (host::watch_close_at_exit); nothing is
    // watched after this.
    void end_of_run();

private:
    void pump();
    host::Fd fd_;
    bool failed_ = false;
    struct Use {
        int users = 0;
        std::pair<uint64_t, uint64_t> dir;  // device and inode
    };
    std::map<int, Use> refs_;                      // watch number -> its users
    std::map<std::pair<uint64_t, uint64_t>, int> by_dir_;  // directory -> watch number
    std::vector<host::WatchEvent> queue_[2];
};

class DirCache {
public:
    explicit DirCache(WatchHub& hub);
    ~DirCache();
    DirCache(const DirCache&) = delete;
    DirCache& operator=(const DirCache&) = delete;

    // The listing of the directory `dirfd`, found at `rel` beneath the drive
    // root `rootfd`; read again when the directory may have changed. What
    // the watches saw is taken in first (refresh) by the caller, once per
    // lookup.
    // `st`, when given, is the directory's stat just taken. With
    // `dirs_only` the listing may leave out the regular files (see
    // Listing::complete): when every name of the directory shows as itself,
    // the files' names are then only checked, not converted and sorted.
    std::shared_ptr<const Listing> listing(int rootfd, int dirfd, const std::string& rel,
                                           const struct ::stat* st = nullptr, bool dirs_only = false);
    // Reads what the watches saw: a change not the machine's own makes that
    // directory's listing stale.
    void refresh();
    // A step of a lookup without opening the directory: the listing of the
    // directory `name` of the directory listed as `parent`, when both are
    // watched and have seen no change but the machine's own since `name`
    // was last opened from there (note_child), so that the name still leads
    // to that directory and its listing holds. Nothing otherwise: the
    // caller opens the directory.
    std::shared_ptr<const Listing> known_child(const Listing& parent, const std::string& name,
                                               bool dirs_only);
    // The directory of stat `st` was opened as `name` of the directory
    // listed as `parent`, by a lookup that followed no link.
    void note_child(const Listing& parent, const std::string& name, const struct ::stat& st);
    // A name made through DOS is the name the caller gave it: a generated
    // name once issued in that directory for an entry no longer there stops
    // being held for that entry, so the new entry shows under it.
    void claim_name(int dirfd, const std::string& dos);
    // The machine's own changes: the entry `host` left the directory `dirfd`
    // (deleted, removed, moved away), or one was made there (created, made,
    // moved in). A removal leaves the listing as it is (the gone entry fails
    // when used, and no other entry's DOS name changes); an addition has the
    // listing read again.
    void removed(int dirfd, const Listing& in, const std::string& host, bool moved);
    // The machine is about to remove an entry of `in` (the directory
    // `dirfd`): a directory not yet watched is watched from now on, and its
    // listing holds on when the directory's time stamp shows that nothing
    // changed since the listing was read, so that a removal in a directory
    // of any size never has it read again.
    void before_removal(int dirfd, const Listing& in);
    void added(const Listing& in, const std::string& host, bool moved);
    // The last few sub directories a lookup opened by a path without links
    // (on the device of the directory holding them) are kept open: the next
    // lookup of the same name in that directory (`dirfd`, listed as `in`)
    // shares one (held_dir) once a stat of the name, not followed, finds
    // that very directory there now, so the kernel still tells where the
    // name leads. `st` receives the stat of the sub directory; nothing when
    // none is held or the name leads elsewhere. hold_dir takes a sub
    // directory just opened and gives it back to be shared, kept among the
    // held ones where it may be; `st` receives its stat, when `have_st`.
    std::shared_ptr<const host::Fd> held_dir(const Listing& in, int dirfd, const std::string& host,
                                             struct ::stat& st);
    // Only directories on the device of the drive's own directory
    // (`root_dev`) are kept: one held open on another file system mounted
    // inside the drive would keep it busy, so that it could not be unmounted.
    std::shared_ptr<const host::Fd> hold_dir(const Listing& in, const std::string& host, host::Fd subfd,
                                             struct ::stat& st, bool& have_st, uint64_t root_dev);

private:
    struct Held {
        uint64_t in_dev, in_ino;  // the directory holding it
        std::string host;
        uint64_t dev, ino;
        std::shared_ptr<const host::Fd> fd;
    };
    std::vector<Held> held_;
    struct DirState;
    DirState* state_of(int dirfd, struct ::stat* st_out = nullptr);
    DirState* state_of(const Listing& l);
    DirState& state_of(const struct ::stat& st);
    bool watch(DirState& ds, int dirfd, const struct ::stat* st = nullptr);
    std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<DirState>> dirs_;
    WatchHub& hub_;
    std::map<int, DirState*> watched_;  // watch number -> directory
    std::map<uint64_t, bool> remote_;   // device -> its changes never reach a watch
};

// What the entry `host` of the directory `dirfd` (at `rel` beneath
// `rootfd`) reports, read now; a link reports its target. Nothing when it
// has gone or is neither a file nor a directory. `st_out` receives the stat.
// `lstat`, when given, is the entry's lstat the caller has just taken.
std::optional<EntryInfo> entry_info(int rootfd, int dirfd, const std::string& rel,
                                    const std::string& host, const std::string& dos,
                                    struct ::stat* st_out = nullptr,
                                    const struct ::stat* lstat = nullptr);

}  // namespace pc::dos
