// SPDX-License-Identifier: MIT
#include "dos/dircache.h"

#include <dirent.h>
#include <fcntl.h>

#include <sys/inotify.h>

#include <algorithm>
#include <set>

#include "dos/trash.h"

namespace pc::dos {

namespace {

// File systems whose changes on the server or in a backing directory never
// reach an inotify watch on this machine (network and FUSE file systems):
// their listings are read again at each use.
bool changes_unseen_by_watches(long long fs_type) {
    switch (static_cast<unsigned long>(fs_type)) {
    case 0x65735546UL:  // FUSE (sshfs, bindfs, encfs, ...)
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x01021997UL:  // 9p
    case 0x00C36400UL:  // Ceph
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // Coda
    case 0x564CUL:      // NCP
    case 0x47504653UL:  // GPFS
    case 0x0BD00BD0UL:  // Lustre
        return true;
    default:
        return false;
    }
}

// Entries the user cannot write: by the permission bits of the class the
// user falls in. The superuser may write anything, so for it an entry is
// read-only when nobody has write permission.
bool read_only(const struct ::stat& st) {
    const host::Credentials& me = host::credentials();
    if (me.uid == 0) return (st.st_mode & 0222) == 0;
    if (st.st_uid == me.uid) return !(st.st_mode & S_IWUSR);
    if (me.in_group(st.st_gid)) return !(st.st_mode & S_IWGRP);
    return !(st.st_mode & S_IWOTH);
}

// Whether a directory entry is shown: regular files and directories, and
// symlinks whose target lies beneath the drive root and is one of those.
// Trash directories never are: a volume's .Trash / .Trash-<uid> at the top
// of the drive or of a file system, the home trash, and links to any of
// them or to anything inside them.
bool shown_entry(int rootfd, int dirfd, const std::string& rel, const host::DirEntry& e) {
    if (host::is_trash_entry(dirfd, e.name, rel.empty())) return false;
    if ((e.type == DT_DIR || e.type == DT_UNKNOWN) && host::known_trash_ino(e.ino)) {
        // A trash known by its identity, under whatever name it stands here.
        struct ::stat ts;
        if (host::stat_at(dirfd, e.name, ts) == 0 && host::is_known_trash(ts)) return false;
    }
    if (e.type == DT_REG || e.type == DT_DIR) return true;
    if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
    struct ::stat es;
    if (host::stat_at(dirfd, e.name, es) < 0) return false;
    if (S_ISLNK(es.st_mode)) {
        host::Fd t(host::open_beneath(rootfd, join_rel(rel, e.name), O_PATH));
        if (!t.ok() || host::stat_fd(t.get(), es) < 0) return false;
        if (S_ISDIR(es.st_mode) && (host::is_home_trash(es) || host::is_known_trash(es))) return false;
        if (host::reached_trash(rootfd, t.get())) return false;
    }
    return S_ISREG(es.st_mode) || S_ISDIR(es.st_mode);
}


// True when `now` holds nothing the old listing lacks: the listing then
// still names everything there is, and as removals never change the DOS
// names of the entries that stay, it can be kept (the gone entries fail
// when used, as every use looks at the entry itself).
bool only_removed(int rootfd, int dirfd, const std::string& rel,
                  const std::vector<host::DirEntry>& now, const Listing& old) {
    for (const auto& e : now) {
        const Listing::Name* n = old.find_host(e.name);
        if (n && n->type == e.type && e.type != DT_LNK && e.type != DT_UNKNOWN) continue;
        // New, of another type, or a link that may have come to point
        // elsewhere without any change here.
        if (shown_entry(rootfd, dirfd, rel, e) != (n != nullptr)) return false;
        if (n && n->type != e.type) return false;
    }
    return true;
}

// The first eight bytes of a name as one integer that orders as they do.
uint64_t prefix_key(const std::string& s) {
    uint64_t k = 0;
    for (std::size_t i = 0; i < 8; ++i)
        k = (k << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return k;
}

// A DOS name (at most 12 bytes, no NUL) as two integers that order as the
// names do.
using DosKey = std::pair<uint64_t, uint32_t>;
DosKey dos_key(const std::string& s) {
    uint32_t lo = 0;
    for (std::size_t i = 8; i < 12; ++i) lo = (lo << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return {prefix_key(s), lo};
}

// The DOS key of an ASCII name in upper case.
DosKey upper_key(std::string_view s) {
    auto byte = [&](std::size_t i) -> uint64_t {
        if (i >= s.size()) return 0;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    };
    uint64_t hi = 0;
    uint32_t lo = 0;
    for (std::size_t i = 0; i < 8; ++i) hi = (hi << 8) | byte(i);
    for (std::size_t i = 8; i < 12; ++i) lo = (lo << 8) | static_cast<uint32_t>(byte(i));
    return {hi, lo};
}

// Whether two ASCII names differ in the case of their letters at most.
bool same_but_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// The listing of the entries of a directory that may be directories (every
// shown one but the regular files), when each of them shows as itself: a
// valid 8.3 name in ASCII (its DOS name is then itself in upper case), no
// other entry of its form, neither holding a generated name nor having its
// form taken by one. The name a complete listing gives such an entry then
// depends on no file but a twin (a file's generated name is never the form
// of another entry), so the files are only compared with them, and neither
// converted nor sorted; their own names are given when a complete listing
// is read. Nothing when one of them does not show as itself: the complete
// listing decides then.
std::shared_ptr<Listing> plain_dirs_listing(int rootfd, int dirfd, const std::string& rel,
                                            std::vector<host::DirEntry>& raw,
                                            const std::unordered_map<std::string, std::string>& host_to_alias,
                                            const std::unordered_map<std::string, std::string>& alias_to_host) {
    std::vector<std::size_t> kept;  // positions in raw
    unsigned lengths = 0;           // bit n: a kept name of n bytes
    bool lower = false, upper_case = false, files = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const host::DirEntry& e = raw[i];
        if (e.type == DT_REG) {
            files = true;
            continue;
        }
        if (!shown_entry(rootfd, dirfd, rel, e)) continue;
        if (!valid_83(e.name)) return nullptr;
        for (char c : e.name) {
            lower |= c >= 'a' && c <= 'z';
            upper_case |= c >= 'A' && c <= 'Z';
        }
        lengths |= 1u << e.name.size();
        kept.push_back(i);
    }
    // Distinct names in one case (or without letters) have distinct upper
    // case forms; only with both cases can two of them be twins.
    if (lower && upper_case) {
        std::vector<DosKey> keys;
        keys.reserve(kept.size());
        for (std::size_t i : kept) keys.push_back(upper_key(raw[i].name));
        std::sort(keys.begin(), keys.end());
        if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return nullptr;
    }
    // A file is their twin when it is the same name but for case (a name
    // beyond ASCII never is: the bytes from 80h up stay in its form). Files
    // not shown (a trash) count too: a false twin only costs the complete
    // listing.
    if (files && !kept.empty())
        for (const host::DirEntry& e : raw) {
            if (e.type != DT_REG || e.name.size() > 12 || !((lengths >> e.name.size()) & 1)) continue;
            for (std::size_t i : kept)
                if (same_but_case(e.name, raw[i].name)) return nullptr;
        }
    if (!host_to_alias.empty() || !alias_to_host.empty())
        for (std::size_t i : kept)
            if (host_to_alias.count(raw[i].name) || alias_to_host.count(upper(raw[i].name))) return nullptr;

    auto l = std::make_shared<Listing>();
    l->complete = !files;
    l->names.reserve(kept.size());
    for (std::size_t i : kept) {
        Listing::Name n;
        n.dos = upper(raw[i].name);
        n.host = raw[i].name;
        n.type = raw[i].type;
        l->names.push_back(std::move(n));
    }
    std::sort(l->names.begin(), l->names.end(),
              [](const Listing::Name& a, const Listing::Name& b) { return a.host < b.host; });
    l->dos_order.resize(l->names.size());
    for (std::size_t i = 0; i < l->names.size(); ++i) l->dos_order[i] = static_cast<uint32_t>(i);
    std::sort(l->dos_order.begin(), l->dos_order.end(),
              [&](uint32_t a, uint32_t b) { return l->names[a].dos < l->names[b].dos; });
    return l;
}

}  // namespace

std::string join_rel(const std::string& rel, const std::string& name) {
    return rel.empty() ? name : rel + "/" + name;
}

void dos_time(std::time_t t, uint16_t& time, uint16_t& date) {
    // Files of one directory often share their second (made together, or
    // unpacked): the last conversion is kept for the next one.
    thread_local std::time_t last_t = 0;
    thread_local struct tm last_tm {};
    thread_local bool last_ok = false, have_last = false;
    if (!have_last || t != last_t) {
        last_ok = host::local_time(t, last_tm);
        last_t = t;
        have_last = true;
    }
    const struct tm& tm = last_tm;
    if (!last_ok || tm.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;  // 1980-01-01 00:00:00
        return;
    }
    if (tm.tm_year > 207) {
        time = (23 << 11) | (59 << 5) | 29;
        date = (127 << 9) | (12 << 5) | 31;
        return;
    }
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

const Listing::Name* Listing::find(const std::string& dos) const {
    auto it = std::lower_bound(dos_order.begin(), dos_order.end(), dos,
                               [&](uint32_t i, const std::string& d) { return names[i].dos < d; });
    return it != dos_order.end() && names[*it].dos == dos ? &names[*it] : nullptr;
}

const Listing::Name* Listing::find_host(const std::string& host) const {
    auto it = std::lower_bound(names.begin(), names.end(), host,
                               [](const Name& n, const std::string& h) { return n.host < h; });
    return it != names.end() && it->host == host ? &*it : nullptr;
}

// Everything kept per host directory for the whole run: the generated names
// ever issued there, and the last listing.
struct DirCache::DirState {
    std::shared_ptr<const Listing> cached;
    std::unordered_map<std::string, std::string> host_to_alias, alias_to_host;
    std::unordered_map<std::string, unsigned> next_n;  // per alias stem
    // A listing holds while the directory's watch has seen no change but
    // the machine's own since it was read; without a watch it is read again
    // at each use.
    int wd = -1;
    bool stale = false;
    std::multiset<std::pair<uint32_t, std::string>> expected;  // own changes not yet seen
    // The directories opened by name from this one while its watch has seen
    // no change but the machine's own: each name still leads to the same
    // directory while that holds, so a lookup may pass through without
    // opening it (DirCache::known_child).
    std::unordered_map<std::string, DirState*> children;
    // The entries read with a listing of the directories alone, to make the
    // complete listing from while that listing holds.
    std::vector<host::DirEntry> entries;
    void set_stale() {
        stale = true;
        children.clear();
    }
};

namespace {
constexpr std::size_t kMaxWatches = 512;
constexpr std::size_t kHeldDirs = 8;
constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
}  // namespace

namespace {
constexpr std::size_t kMaxQueued = 4096;  // more events than this untaken: one overflow
}  // namespace

void WatchHub::end_of_run() {
    failed_ = true;
    // An instance holding no watch is torn down at once: no child for it.
    if (fd_.ok() && !refs_.empty()) host::watch_close_at_exit(fd_.release());
    fd_.reset();
}

int WatchHub::add(int dirfd, const struct ::stat* known) {
    if (failed_) return -ENOSYS;
    if (!fd_.ok()) {
        fd_ = host::Fd(host::watch_open());
        if (!fd_.ok()) { failed_ = true; return -ENOSYS; }
    }
    struct ::stat st;
    if (known) st = *known;
    else if (int rc = host::stat_fd(dirfd, st); rc < 0) return rc;
    const std::pair<uint64_t, uint64_t> dir{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    auto it = by_dir_.find(dir);
    if (it != by_dir_.end()) {
        // A watch the kernel dropped (its directory went, and another may
        // have its inode now) is known before it is shared.
        pump();
        it = by_dir_.find(dir);
    }
    if (it != by_dir_.end()) {
        ++refs_[it->second].users;
        return it->second;
    }
    const int wd = host::watch_add(fd_.get(), dirfd);
    if (wd < 0) return wd;
    Use& u = refs_[wd];
    if (u.users == 0) {
        u.dir = dir;
        by_dir_[dir] = wd;
    }
    ++u.users;
    return wd;
}

int WatchHub::watch_of(std::pair<uint64_t, uint64_t> dir) const {
    auto it = by_dir_.find(dir);
    return it == by_dir_.end() ? -1 : it->second;
}

void WatchHub::release(int wd) {
    auto it = refs_.find(wd);
    if (it == refs_.end() || --it->second.users > 0) return;
    by_dir_.erase(it->second.dir);
    refs_.erase(it);
    host::watch_remove(fd_.get(), wd);
}

void WatchHub::pump() {
    if (!fd_.ok() || refs_.empty()) return;
    std::vector<host::WatchEvent> events;
    host::watch_read(fd_.get(), events);
    for (const auto& e : events)
        if (e.mask & IN_IGNORED) {  // the kernel dropped the watch (its directory went)
            if (auto it = refs_.find(e.wd); it != refs_.end()) {
                by_dir_.erase(it->second.dir);
                refs_.erase(it);
            }
        }
    for (auto& q : queue_) {
        q.insert(q.end(), events.begin(), events.end());
        if (q.size() > kMaxQueued) {
            q.clear();
            q.push_back(host::WatchEvent{-1, IN_Q_OVERFLOW, {}});
        }
    }
}

void WatchHub::take(Reader r, std::vector<host::WatchEvent>& out) {
    pump();
    out.swap(queue_[r]);
    queue_[r].clear();
}

void WatchHub::forget(Reader r) {
    pump();
    queue_[r].clear();
}

DirCache::DirCache(WatchHub& hub) : hub_(hub) {}
DirCache::~DirCache() = default;  // its watches go with the hub

DirCache::DirState* DirCache::state_of(int dirfd, struct ::stat* st_out) {
    struct ::stat st;
    if (host::stat_fd(dirfd, st) < 0) return nullptr;
    if (st_out) *st_out = st;
    return &state_of(st);
}

DirCache::DirState& DirCache::state_of(const struct ::stat& st) {
    auto& slot = dirs_[{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}];
    if (!slot) slot = std::make_unique<DirState>();
    return *slot;
}

bool DirCache::watch(DirState& ds, int dirfd, const struct ::stat* st) {
    if (ds.wd >= 0) return true;
    if (watched_.size() >= kMaxWatches) return false;
    struct ::stat own;
    if (!st) {
        if (host::stat_fd(dirfd, own) < 0) return false;
        st = &own;
    }
    auto remote = remote_.find(static_cast<uint64_t>(st->st_dev));
    if (remote == remote_.end())
        remote = remote_.emplace(static_cast<uint64_t>(st->st_dev), changes_unseen_by_watches(host::fs_type(dirfd))).first;
    if (remote->second) return false;
    const int wd = hub_.add(dirfd, st);
    if (wd < 0) return false;
    if (auto it = watched_.find(wd); it != watched_.end()) {
        // Watched already for another key (a directory of the same device
        // and inode: never expected); the watch passes to this one.
        it->second->wd = -1;
        it->second->set_stale();
        hub_.release(wd);
    }
    ds.wd = wd;
    ds.set_stale();  // read it once more, now that changes are seen
    ds.expected.clear();
    watched_[wd] = &ds;
    return true;
}

void DirCache::refresh() {
    if (!hub_.active()) return;
    std::vector<host::WatchEvent> events;
    hub_.take(WatchHub::kCache, events);
    if (watched_.empty()) return;
    for (const auto& e : events) {
        if (e.mask & IN_Q_OVERFLOW) {
            for (auto& [wd, ds] : watched_) { ds->set_stale(); ds->expected.clear(); }
            continue;
        }
        auto it = watched_.find(e.wd);
        if (it == watched_.end()) continue;
        DirState& ds = *it->second;
        if (e.mask & IN_IGNORED) {  // the watch is gone (the directory was removed)
            ds.wd = -1;
            ds.set_stale();
            watched_.erase(it);
            continue;
        }
        const uint32_t kind = e.mask & kNameEvents;
        if (!kind) {
            if (e.mask & IN_DELETE_SELF) ds.set_stale();
            continue;
        }
        auto x = ds.expected.find({kind, e.name});
        if (x != ds.expected.end()) ds.expected.erase(x);
        else ds.set_stale();
    }
}

DirCache::DirState* DirCache::state_of(const Listing& l) {
    auto it = dirs_.find({l.dev, l.ino});
    return it == dirs_.end() ? nullptr : it->second.get();
}

void DirCache::removed(int dirfd, const Listing& in, const std::string& host, bool moved) {
    DirState* ds = state_of(in);
    if (!ds) return;
    if (ds->wd >= 0) ds->expected.emplace(moved ? IN_MOVED_FROM : IN_DELETE, host);
    else watch(*ds, dirfd);  // from now on the machine's own removals are told apart
}

void DirCache::before_removal(int dirfd, const Listing& in) {
    DirState* ds = state_of(in);
    if (!ds || ds->wd >= 0 || ds->cached.get() != &in) return;
    // Watched from now on, so that the machine's own removals are told
    // apart from other changes (the listing is read once more first).
    watch(*ds, dirfd);
}

void DirCache::added(const Listing& in, const std::string& host, bool moved) {
    DirState* ds = state_of(in);
    if (!ds) return;
    if (ds->wd >= 0) ds->expected.emplace(moved ? IN_MOVED_TO : IN_CREATE, host);
    ds->set_stale();
}

std::shared_ptr<const Listing> DirCache::listing(int rootfd, int dirfd, const std::string& rel,
                                                 const struct ::stat* known, bool dirs_only) {
    struct ::stat st;
    DirState* dsp = nullptr;
    if (known) {
        st = *known;
        dsp = &state_of(st);
    } else {
        dsp = state_of(dirfd, &st);
    }
    if (!dsp) {
        auto failed = std::make_shared<Listing>();
        failed->error = -EIO;
        return failed;
    }
    DirState& ds = *dsp;
    // A listing is trusted only while the directory's watch has seen no
    // change but the machine's own since it was read: no clock decides.
    // A listing of directories only serves only those who want no more.
    const bool usable = ds.cached && (dirs_only || ds.cached->complete);
    const bool trusted = ds.cached && ds.wd >= 0 && !ds.stale;
    if (usable && trusted) return ds.cached;

    std::vector<host::DirEntry> raw;
    if (trusted) {
        // A listing of the directories alone that still holds: the complete
        // one is made from the entries read with it, without reading the
        // directory again.
        raw = std::move(ds.entries);
    } else {
        // Watched from now on (before the read, so that no change after it
        // goes unseen), while the machine holds fewer than kMaxWatches and
        // the file system's changes reach a watch: the listing is trusted
        // then, and every name of the directory keeps leading where it led
        // (known_child). Otherwise it is read again at each use.
        watch(ds, dirfd, &st);
        host::refresh_known_trashes();
        if (const int rc = host::read_dir(dirfd, raw); rc < 0) {
            auto failed = std::make_shared<Listing>();
            failed->error = rc;
            return failed;
        }
        std::vector<host::DirEntry>().swap(ds.entries);
        ds.stale = false;
        ds.expected.clear();
        ds.children.clear();
        if (usable && only_removed(rootfd, dirfd, rel, raw, *ds.cached)) {
            if (!ds.cached->complete) ds.entries = std::move(raw);
            return ds.cached;
        }
    }

    auto l = std::make_shared<Listing>();
    l->dev = static_cast<uint64_t>(st.st_dev);
    l->ino = static_cast<uint64_t>(st.st_ino);
    if (dirs_only) {
        if (auto d = plain_dirs_listing(rootfd, dirfd, rel, raw, ds.host_to_alias, ds.alias_to_host)) {
            d->dev = l->dev;
            d->ino = l->ino;
            ds.cached = d;
            if (!d->complete) ds.entries = std::move(raw);  // for a complete listing, should one be asked for
            return d;
        }
    }
    raw.erase(std::remove_if(raw.begin(), raw.end(),
                             [&](const host::DirEntry& e) { return !shown_entry(rootfd, dirfd, rel, e); }),
              raw.end());
    const std::size_t count = raw.size();
    {
        // In host name order: by the first eight bytes, the whole names
        // only where those are equal.
        std::vector<std::pair<uint64_t, uint32_t>> order(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = {prefix_key(raw[i].name), static_cast<uint32_t>(i)};
        std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return raw[a.second].name < raw[b.second].name;
        });
        l->names.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            host::DirEntry& e = raw[order[i].second];
            l->names[i].host = std::move(e.name);
            l->names[i].type = e.type;
        }
    }
    std::vector<host::DirEntry>().swap(raw);

    // The DOS forms of the host names that are valid 8.3 names in code page
    // 437 (in dos for now; "" for none); twins (names of one form) get
    // generated names.
    std::vector<uint32_t> by_form;
    for (std::size_t i = 0; i < count; ++i) {
        auto& n = l->names[i];
        if (auto f = dos_form(n.host)) {
            n.dos = std::move(*f);
            by_form.push_back(static_cast<uint32_t>(i));
        }
    }
    // DOS names are at most 12 bytes: two integers order them as the
    // strings are ordered.
    std::vector<DosKey> form_key(count);
    for (uint32_t i : by_form) form_key[i] = dos_key(l->names[i].dos);
    std::sort(by_form.begin(), by_form.end(), [&](uint32_t a, uint32_t b) { return form_key[a] < form_key[b]; });
    std::vector<bool> twin(count, false);
    for (std::size_t i = 1; i < by_form.size(); ++i)
        if (form_key[by_form[i]] == form_key[by_form[i - 1]])
            twin[by_form[i]] = twin[by_form[i - 1]] = true;
    auto is_form = [&](const std::string& cand) {
        const DosKey k = dos_key(cand);
        auto it = std::lower_bound(by_form.begin(), by_form.end(), k,
                                   [&](uint32_t i, const DosKey& c) { return form_key[i] < c; });
        return it != by_form.end() && form_key[*it] == k;
    };

    // Decided while every form is still in place; written afterwards.
    std::vector<std::pair<std::size_t, std::string>> given;
    for (std::size_t i = 0; i < count; ++i) {
        auto& n = l->names[i];
        if (auto a = ds.host_to_alias.find(n.host); a != ds.host_to_alias.end()) {
            given.emplace_back(i, a->second);  // once given, a generated name stays
            continue;
        }
        if (!n.dos.empty() && !twin[i] && !ds.alias_to_host.count(n.dos)) continue;
        AliasStem stem = alias_stem(n.host);
        std::string key = stem.base + "." + stem.ext;
        unsigned& k = ds.next_n[key];
        if (k == 0) k = 1;
        for (;; ++k) {
            std::string cand = alias_name(stem, k);
            if (!ds.alias_to_host.count(cand) && !is_form(cand)) {
                ds.alias_to_host[cand] = n.host;
                ds.host_to_alias[n.host] = cand;
                given.emplace_back(i, std::move(cand));
                ++k;
                break;
            }
        }
    }
    for (auto& [i, dos] : given) {
        l->names[i].dos = std::move(dos);
        form_key[i] = dos_key(l->names[i].dos);
    }
    l->dos_order.resize(count);
    for (std::size_t i = 0; i < count; ++i) l->dos_order[i] = static_cast<uint32_t>(i);
    std::sort(l->dos_order.begin(), l->dos_order.end(),
              [&](uint32_t a, uint32_t b) { return form_key[a] < form_key[b]; });
    ds.cached = l;
    return l;
}

std::shared_ptr<const Listing> DirCache::known_child(const Listing& parent, const std::string& name,
                                                     bool dirs_only) {
    DirState* p = state_of(parent);
    if (!p || p->wd < 0 || p->stale || p->cached.get() != &parent) return nullptr;
    auto it = p->children.find(name);
    if (it == p->children.end()) return nullptr;
    const DirState& c = *it->second;
    if (c.wd < 0 || c.stale || !c.cached || !(dirs_only || c.cached->complete)) return nullptr;
    return c.cached;
}

void DirCache::note_child(const Listing& parent, const std::string& name, const struct ::stat& st) {
    DirState* p = state_of(parent);
    if (!p || p->wd < 0 || p->stale || p->cached.get() != &parent) return;
    p->children[name] = &state_of(st);
}

std::shared_ptr<const host::Fd> DirCache::held_dir(const Listing& in, int dirfd, const std::string& host,
                                                  struct ::stat& st) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) {
        return h.in_dev == in.dev && h.in_ino == in.ino && h.host == host;
    });
    if (it == held_.end()) return nullptr;
    if (host::stat_at(dirfd, host, st) < 0 || !S_ISDIR(st.st_mode) ||
        static_cast<uint64_t>(st.st_dev) != it->dev || static_cast<uint64_t>(st.st_ino) != it->ino) {
        held_.erase(it);  // gone, or another entry under that name now
        return nullptr;
    }
    return it->fd;
}

std::shared_ptr<const host::Fd> DirCache::hold_dir(const Listing& in, const std::string& host, host::Fd subfd,
                                                  struct ::stat& st, bool& have_st, uint64_t root_dev) {
    auto fd = std::make_shared<const host::Fd>(std::move(subfd));
    have_st = host::stat_fd(fd->get(), st) == 0;
    // Not on another mount: a directory held open would keep its file
    // system busy.
    if (!have_st || static_cast<uint64_t>(st.st_dev) != in.dev || static_cast<uint64_t>(st.st_dev) != root_dev)
        return fd;
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                               [&](const Held& h) { return h.in_dev == in.dev && h.in_ino == in.ino && h.host == host; }),
                held_.end());
    if (held_.size() >= kHeldDirs) held_.erase(held_.begin());
    held_.push_back(Held{in.dev, in.ino, host, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), fd});
    return fd;
}

void DirCache::claim_name(int dirfd, const std::string& dos) {
    struct ::stat st;
    if (host::stat_fd(dirfd, st) < 0) return;
    auto it = dirs_.find({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    if (it == dirs_.end()) return;
    DirState& ds = *it->second;
    auto a = ds.alias_to_host.find(dos);
    if (a == ds.alias_to_host.end()) return;
    ds.host_to_alias.erase(a->second);
    ds.alias_to_host.erase(a);
}

std::optional<EntryInfo> entry_info(int rootfd, int dirfd, const std::string& rel,
                                    const std::string& host, const std::string& dos,
                                    struct ::stat* st_out, const struct ::stat* lstat) {
    struct ::stat st;
    if (lstat) st = *lstat;
    else if (host::stat_at(dirfd, host, st) < 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) {
        host::Fd t(host::open_beneath(rootfd, join_rel(rel, host), O_PATH));
        if (!t.ok() || host::stat_fd(t.get(), st) < 0) return std::nullopt;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
    EntryInfo e;
    e.name = dos;
    bool dir = S_ISDIR(st.st_mode);
    e.attr = dir ? kDirectory : kArchive;
    if (!host.empty() && host[0] == '.') e.attr |= kHidden;
    // Read-only is a file's attribute: a directory the user cannot write is
    // still listed and entered, and what is refused inside it fails with
    // the host's own error.
    if (!dir && read_only(st)) e.attr |= kReadOnly;
    if (!dir) e.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    dos_time(st.st_mtim.tv_sec, e.time, e.date);
    if (st_out) *st_out = st;
    return e;
}

}  // namespace pc::dos
