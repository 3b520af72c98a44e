// SPDX-License-Identifier: MIT
// The tree of directories the machine has seen: one node per host directory
// (device and inode) with its last listing, the generated NAME~N.EXT names
// ever issued in it (so that a host name keeps its DOS name and a generated
// name never passes to another file), its watch, whether it is clean since
// it was read, the names that led from it to a sub directory, and an
// optional descriptor. Lookups step through it (DirTree::step).
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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
std::string join_rel(const std::string& rel, std::string_view name);

// One directory as DOS sees it. The names are kept in two blocks (the host
// names, and the DOS names that are not their host name's bytes), each
// entry a small record pointing into them.
struct Listing {
    struct Name {
        uint32_t host_at = 0, dos_at = 0;
        uint8_t host_len = 0, dos_len = 0;
        unsigned char type = 0;  // the entry's d_type (DT_LNK for a link)
        bool dos_own = false;    // the DOS name is in `dos_names`, else it is the host name's bytes
    };
    uint64_t dev = 0, ino = 0;  // the directory's
    // False for a listing of the entries that may be directories only (every
    // shown entry but the regular files), each under the name a complete
    // listing gives it: what a lookup of a directory or a search for
    // directories needs.
    bool complete = true;
    // -errno when the directory could not be read (a network or FUSE file
    // system that lost its server, say): no names, and never kept.
    int error = 0;
    std::string host_names, dos_names;
    std::vector<Name> names;          // those shown, in host name order
    std::vector<uint32_t> dos_order;  // positions in names, in DOS name order
    std::string_view host(const Name& n) const { return {host_names.data() + n.host_at, n.host_len}; }
    std::string_view dos(const Name& n) const {
        return {(n.dos_own ? dos_names.data() : host_names.data()) + n.dos_at, n.dos_len};
    }
    // The inode numbers the directory gave its entries that are neither
    // regular files nor links, by their position in `names` (for a mount
    // point, that of the directory underneath).
    std::vector<std::pair<uint32_t, uint64_t>> inos;
    const Name* find(std::string_view dos) const;
    const Name* find_host(std::string_view host) const;
    // The inode number of a name of this listing, 0 when none was given.
    uint64_t ino_of(const Name& n) const;
};

// The generated names issued in one directory, each tied to its host name:
// the host names in one block, a small record per name, and two open hash
// tables of record positions (by host name, by generated name). A name let
// go stays as a record no table reaches.
class Aliases {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    bool empty() const { return live_ == 0; }
    // The record of a host name's generated name, or kNone.
    uint32_t of_host(std::string_view host) const;
    // Whether a generated name is held by a host name.
    bool issued(std::string_view alias) const;
    std::string_view alias(uint32_t rec) const { return {recs_[rec].alias, recs_[rec].alias_len}; }
    uint32_t add(std::string_view host, std::string_view alias);
    // Room for `more` names of `bytes` bytes of host names in all.
    void reserve(std::size_t more, std::size_t bytes);
    // The generated name stops being held for its host name.
    void release(std::string_view alias);

private:
    struct Rec {
        uint32_t host_at = 0;
        uint8_t host_len = 0, alias_len = 0;
        bool gone = false;
        char alias[12] = {};
    };
    std::string_view host(const Rec& r) const { return {hosts_.data() + r.host_at, r.host_len}; }
    uint32_t find(const std::vector<uint32_t>& table, std::string_view key, bool by_host) const;
    void rehash(std::size_t size);
    void put(std::vector<uint32_t>& table, uint32_t rec, std::string_view key);
    std::string hosts_;
    std::vector<Rec> recs_;
    std::vector<uint32_t> by_host_, by_alias_;  // record + 1, 0 for an empty slot; a power of two long
    std::size_t live_ = 0;
};

class DirTree {
public:
    struct Node {
        uint64_t dev = 0, ino = 0;
        std::shared_ptr<const Listing> listing;
        // The entries read with a listing of the directories alone, to make
        // the complete listing from while that listing holds.
        host::DirNames entries;
        Aliases aliases;
        std::unordered_map<std::string, unsigned> next_n;  // per alias stem
        int wd = -1;           // its watch, -1 for none
        bool cache_watch = false;  // the listing's trust holds the watch
        int list_uses = 0;     // the directory list's watch holds it too
        uint64_t list_mark = 0;  // the mark of the directory list whose watch holds it (Machine::Watch)
        bool remote = false;   // its file system's changes never reach a watch
        // Nothing but the machine's own changes since its listing was read
        // (with a watch: otherwise nothing is known).
        bool clean = false;
        // Its last read found an entry (with a watch, while clean, it cannot
        // have been removed since: see vouches_alive).
        bool held_entries = false;
        std::multiset<std::pair<uint32_t, std::string>> expected;  // own changes not yet seen
        // When, by the count of such events, a directory was last made,
        // removed or moved in it by another (or the queue overflowed); the
        // count the next such event would have at its last search
        // (DirTree::searched; 0: never searched), and which list that search
        // came before (DirTree::handed_over).
        uint64_t dirs_moved_at = 0, searched_at = 0, searched_for = 0;
        // Names of this directory that led to a sub directory by a step
        // without links, while the node was clean and the mount table as it
        // is: each still leads there.
        std::unordered_map<std::string, Node*> children;
        // Its descriptor, kept for the lookups to come (on the device of the
        // drive's directory only: one on another file system mounted inside
        // the drive would keep it busy).
        std::shared_ptr<const host::Fd> fd;
        bool fd_unread = false;  // `fd` was never read: it stands at the start
        bool pinned = false;  // a drive root: its descriptor is the machine's
        bool in_lru = false;  // its descriptor may be let go (DirTree::lru_)
        std::list<Node*>::iterator lru_at;
    };

    // `fixed_working_dir`: the process never moves its working directory
    // itself (Config::fixed_working_dir).
    explicit DirTree(bool fixed_working_dir = false) { here_.fixed = fixed_working_dir; }
    ~DirTree();
    DirTree(const DirTree&) = delete;
    DirTree& operator=(const DirTree&) = delete;

    // The node of a drive's directory, with its descriptor.
    Node& root(const std::shared_ptr<const host::Fd>& fd, const struct ::stat& st);
    // Reads what the watches saw and whether the mount table changed: once
    // per lookup, before its first step.
    void refresh();

    // One step of a lookup, from the directory `from` (open as `from_fd`,
    // at `rel_from` beneath the drive root `rootfd`) to its sub directory
    // `name`:
    // - a clean node with `name` among its children gives that child and
    //   its descriptor without a system call;
    // - else, when the inode number the listing gave `name` (`ino`, 0 when
    //   not known) is a node with a descriptor, or is not known,
    //   fstatat(from, name, AT_SYMLINK_NOFOLLOW) finds the directory there
    //   now: a node of that device and inode with a descriptor gives it;
    // - else the one name is opened (openat2 beneath `from`, no symlink);
    // - a link is opened from the drive root by its whole path, which the
    //   kernel keeps beneath the root, and refused when it leads into a
    //   trash.
    struct Step {
        Node* node = nullptr;
        std::shared_ptr<const host::Fd> fd;
        std::optional<struct ::stat> st;  // the directory's stat, when the step took one
        int err = 0;                      // -errno when it failed
    };
    Step step(Node& from, int from_fd, int rootfd, const std::string& rel_from, const std::string& name,
              uint64_t ino, uint64_t root_dev);

    // The listing of the directory of `n`, open as `dirfd` at `rel`; read
    // again unless the node is clean. With `dirs_only` the listing may
    // leave out the regular files (Listing::complete): when every name of
    // the directory shows as itself, the files' names are then only
    // checked, not converted and sorted.
    std::shared_ptr<const Listing> listing(Node& n, int rootfd, int dirfd, const std::string& rel,
                                           bool dirs_only = false);

    // A name made through DOS is the name the caller gave it: a generated
    // name once issued in that directory for an entry no longer there stops
    // being held for that entry, so the new entry shows under it.
    void claim_name(Node& n, const std::string& dos);
    // The machine's own changes: the entry `host` left the directory
    // (deleted, removed, moved away), or one was made there (created, made,
    // moved in). A removal leaves the listing as it is (the gone entry
    // fails when used, and no other entry's DOS name changes); an addition
    // has the listing read again.
    void removed(Node& n, int dirfd, const std::string& host, bool moved);
    void added(Node& n, const std::string& host, bool moved);
    // The machine is about to remove an entry of the directory: a directory
    // not yet watched is watched from now on, so that its own removals are
    // told apart from the changes of others.
    void before_removal(Node& n, int dirfd);

    // The directory list's watch: a use of the node's watch (set when it
    // has none), let go with list_release.
    bool list_watch(Node& n, int dirfd);
    void list_release(Node& n);
    struct Event {
        Node* node = nullptr;  // nullptr: the queue overflowed
        uint32_t mask = 0;
        std::string name;
    };
    // What the watches saw since the last call, for the directory list;
    // list_forget drops it.
    std::vector<Event> list_events();
    void list_forget();

    // A search of the directory's entries began (find-first): a directory
    // made in it from now on is one the searcher did not see.
    void searched(Node& n) {
        n.searched_at = dir_events_ + 1;
        n.searched_for = lists_;
    }
    // A directory made, removed or moved in it since its last search, which
    // came after the last list was handed over (one searched for an earlier
    // list had its changes told with that list's events), and not told by
    // list_events since.
    bool moved_since_search(const Node& n) const {
        return n.searched_for == lists_ && n.searched_at && n.dirs_moved_at >= n.searched_at &&
               n.dirs_moved_at > told_;
    }
    // A new directory list was handed over: the searches from now on are
    // for the next one.
    void handed_over() { ++lists_; }

    // The run ends: nothing is watched after this.
    void end_of_run();

    // Watched, and clean since its listing was read: what the listing says
    // holds. (Not that the directory is still there: while it is held open
    // its own removal reaches no watch, only that of the directory above.)
    bool trusted(const Node& n) const { return n.wd >= 0 && n.clean && !n.remote; }
    // The directory is still there: it is trusted, and held an entry when
    // it was read. A directory is removed only once empty, and each entry's
    // going reaches its watch (a removal of the machine's own clears the
    // flag instead, as it may have left the directory empty).
    bool vouches_alive(const Node& n) const { return trusted(n) && n.held_entries; }

private:
    Node& node_of(const struct ::stat& st);
    void set_stale(Node& n) {
        n.clean = false;
        n.children.clear();
    }
    bool add_watch(Node& n, int dirfd);
    void drop_watch(Node& n);
    void cache_watch(Node& n, int dirfd);
    void keep_fd(Node& n, std::shared_ptr<const host::Fd> fd);
    void touch(Node& n);
    void out_of_lru(Node& n);
    void trim_fds();
    void pump();
    void open_changes();
    bool remote_dev(uint64_t dev, int fd);

    std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<Node>> nodes_;
    std::unordered_map<int, Node*> by_watch_;  // watch number -> node
    host::Fd watch_fd_, mounts_fd_;
    host::Fd changes_fd_;  // both of them in one epoll set (refresh)
    host::WorkingDir here_;  // where the working directory was at the last watch
    bool watch_failed_ = false, mounts_tried_ = false, ended_ = false;
    std::size_t cache_watches_ = 0, list_uses_ = 0;
    uint64_t dir_events_ = 0;  // directories made, removed or moved by others, as the watches told
    uint64_t lists_ = 0;       // directory lists handed over
    uint64_t told_ = 0;        // dir_events_ when list_events last handed the events on
    // The nodes whose descriptor may be let go (neither a drive root nor
    // watched for the directory list), used last first.
    std::list<Node*> lru_;
    std::vector<Event> list_queue_;
    std::map<uint64_t, bool> remote_;  // device -> its changes never reach a watch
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
