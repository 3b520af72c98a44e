// SPDX-License-Identifier: MIT
#include "dos/dircache.h"

#include <dirent.h>
#include <fcntl.h>

#include <sys/inotify.h>

#include <algorithm>
#include <cstring>
#include <functional>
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
bool shown_entry(int rootfd, int dirfd, const std::string& rel, const std::string& name, unsigned char type,
                 uint64_t ino) {
    if (host::is_trash_entry(dirfd, name, rel.empty())) return false;
    if ((type == DT_DIR || type == DT_UNKNOWN) && host::known_trash_ino(ino)) {
        // A trash known by its identity, under whatever name it stands here.
        struct ::stat ts;
        if (host::stat_at(dirfd, name, ts) == 0 && host::is_known_trash(ts)) return false;
    }
    if (type == DT_REG || type == DT_DIR) return true;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct ::stat es;
    if (host::stat_at(dirfd, name, es) < 0) return false;
    if (S_ISLNK(es.st_mode)) {
        host::Fd t(host::open_beneath(rootfd, join_rel(rel, name), O_PATH));
        if (!t.ok() || host::stat_fd(t.get(), es) < 0) return false;
        if (S_ISDIR(es.st_mode) && (host::is_home_trash(es) || host::is_known_trash(es))) return false;
        if (host::reached_trash(rootfd, t.get())) return false;
    }
    return S_ISREG(es.st_mode) || S_ISDIR(es.st_mode);
}

bool shown_at(int rootfd, int dirfd, const std::string& rel, const host::DirNames& raw, uint32_t i) {
    const auto& e = raw.entries[i];
    return shown_entry(rootfd, dirfd, rel, std::string(raw.name(e)), e.type, e.type == DT_REG ? 0 : raw.ino(i));
}

// True when `now` holds nothing the old listing lacks: the listing then
// still names everything there is, and as removals never change the DOS
// names of the entries that stay, it can be kept (the gone entries fail
// when used, as every use looks at the entry itself).
bool only_removed(int rootfd, int dirfd, const std::string& rel, const host::DirNames& now, const Listing& old) {
    for (uint32_t i = 0; i < now.entries.size(); ++i) {
        const auto& e = now.entries[i];
        const Listing::Name* n = old.find_host(now.name(e));
        if (n && n->type == e.type && e.type != DT_LNK && e.type != DT_UNKNOWN) continue;
        // New, of another type, or a link that may have come to point
        // elsewhere without any change here.
        if (shown_at(rootfd, dirfd, rel, now, i) != (n != nullptr)) return false;
        if (n && n->type != e.type) return false;
    }
    return true;
}

// A DOS name (at most 12 bytes, no NUL) as two integers that order as the
// names do.
using DosKey = std::pair<uint64_t, uint32_t>;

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
bool same_but_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// Sets the DOS name of `n` (a name of `l`): the host name's own bytes when
// they are that name, else a copy in the listing's block of DOS names.
void set_dos(Listing& l, Listing::Name& n, std::string_view dos) {
    if (dos == l.host(n)) {
        n.dos_own = false;
        n.dos_at = n.host_at;
    } else {
        n.dos_own = true;
        n.dos_at = static_cast<uint32_t>(l.dos_names.size());
        l.dos_names.append(dos);
    }
    n.dos_len = static_cast<uint8_t>(dos.size());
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
                                            const host::DirNames& raw, const DirTree::Node& node) {
    std::vector<uint32_t> kept;  // positions in raw
    unsigned lengths = 0;        // bit n: a kept name of n bytes
    bool lower = false, upper_case = false, files = false;
    for (uint32_t i = 0; i < raw.entries.size(); ++i) {
        const auto& e = raw.entries[i];
        if (e.type == DT_REG) {
            files = true;
            continue;
        }
        if (!shown_at(rootfd, dirfd, rel, raw, i)) continue;
        const std::string_view name = raw.name(e);
        if (!valid_83(name)) return nullptr;
        for (char c : name) {
            lower |= c >= 'a' && c <= 'z';
            upper_case |= c >= 'A' && c <= 'Z';
        }
        lengths |= 1u << name.size();
        kept.push_back(i);
    }
    // Distinct names in one case (or without letters) have distinct upper
    // case forms; only with both cases can two of them be twins.
    if (lower && upper_case) {
        std::vector<DosKey> keys;
        keys.reserve(kept.size());
        for (uint32_t i : kept) keys.push_back(upper_key(raw.name(raw.entries[i])));
        std::sort(keys.begin(), keys.end());
        if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return nullptr;
    }
    // A file is their twin when it is the same name but for case (a name
    // beyond ASCII never is: the bytes from 80h up stay in its form). Files
    // not shown (a trash) count too: a false twin only costs the complete
    // listing.
    if (files && !kept.empty())
        for (const auto& e : raw.entries) {
            if (e.type != DT_REG || e.len > 12 || !((lengths >> e.len) & 1)) continue;
            for (uint32_t i : kept)
                if (same_but_case(raw.name(e), raw.name(raw.entries[i]))) return nullptr;
        }
    if (!node.aliases.empty())
        for (uint32_t i : kept) {
            const std::string_view name = raw.name(raw.entries[i]);
            if (node.aliases.of_host(name) != Aliases::kNone || node.aliases.issued(upper(name))) return nullptr;
        }

    auto l = std::make_shared<Listing>();
    l->complete = !files;
    std::sort(kept.begin(), kept.end(),
              [&](uint32_t a, uint32_t b) { return raw.name(raw.entries[a]) < raw.name(raw.entries[b]); });
    l->names.resize(kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto& e = raw.entries[kept[k]];
        auto& n = l->names[k];
        n.host_at = static_cast<uint32_t>(l->host_names.size());
        n.host_len = e.len;
        n.type = e.type;
        l->host_names.append(raw.name(e));
        if (e.type != DT_REG && e.type != DT_LNK)
            if (const uint64_t ino = raw.ino(kept[k])) l->inos.emplace_back(static_cast<uint32_t>(k), ino);
    }
    for (auto& n : l->names) set_dos(*l, n, upper(l->host(n)));
    l->dos_order.resize(l->names.size());
    for (std::size_t i = 0; i < l->names.size(); ++i) l->dos_order[i] = static_cast<uint32_t>(i);
    std::sort(l->dos_order.begin(), l->dos_order.end(),
              [&](uint32_t a, uint32_t b) { return l->dos(l->names[a]) < l->dos(l->names[b]); });
    return l;
}

// The complete listing of a directory from its entries (consumed). Only
// the records are sorted, in place, each compared by its names in the
// block: no key or index is kept beside them, so that a directory of a
// million entries needs little more than its names.
std::shared_ptr<Listing> complete_listing(int rootfd, int dirfd, const std::string& rel, host::DirNames& raw,
                                          DirTree::Node& ds) {
    auto l = std::make_shared<Listing>();
    l->names.reserve(raw.entries.size());
    for (uint32_t i = 0; i < raw.entries.size(); ++i)
        if (shown_at(rootfd, dirfd, rel, raw, i)) {
            const auto& e = raw.entries[i];
            Listing::Name n;
            n.host_at = n.dos_at = e.at;
            n.host_len = n.dos_len = e.len;
            n.type = e.type;
            l->names.push_back(n);
        }
    // The inode numbers by where their names start in the block, which is
    // where the names of the listing start too (in block order, as read).
    std::vector<std::pair<uint32_t, uint64_t>> ino_at = std::move(raw.inos);
    for (auto& [i, ino] : ino_at) i = raw.entries[i].at;
    std::vector<host::DirNames::Entry>().swap(raw.entries);
    l->host_names = std::move(raw.block);  // the names not shown stay in the block, unreferenced
    raw.block.clear();
    const Listing& cl = *l;
    // In host name order.
    std::sort(l->names.begin(), l->names.end(),
              [&](const Listing::Name& a, const Listing::Name& b) { return cl.host(a) < cl.host(b); });
    const std::size_t count = l->names.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& n = l->names[i];
        if (n.type == DT_REG || n.type == DT_LNK) continue;
        auto it = std::lower_bound(ino_at.begin(), ino_at.end(), std::pair<uint32_t, uint64_t>{n.host_at, 0});
        if (it != ino_at.end() && it->first == n.host_at) l->inos.emplace_back(static_cast<uint32_t>(i), it->second);
    }
    std::vector<std::pair<uint32_t, uint64_t>>().swap(ino_at);
    auto dos_less = [&](uint32_t a, uint32_t b) { return cl.dos(cl.names[a]) < cl.dos(cl.names[b]); };

    // The DOS forms of the host names that are valid 8.3 names in code page
    // 437, in DOS name order; twins (names of one form) get generated names.
    std::vector<uint32_t> by_form;
    std::vector<bool> has_form(count, false), twin(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        auto& n = l->names[i];
        if (auto f = dos_form(l->host(n))) {
            set_dos(*l, n, *f);
            has_form[i] = true;
            by_form.push_back(static_cast<uint32_t>(i));
        }
    }
    std::sort(by_form.begin(), by_form.end(), dos_less);
    for (std::size_t i = 1; i < by_form.size(); ++i)
        if (cl.dos(cl.names[by_form[i]]) == cl.dos(cl.names[by_form[i - 1]])) twin[by_form[i]] = twin[by_form[i - 1]] = true;
    auto is_form = [&](std::string_view cand) {
        auto it = std::lower_bound(by_form.begin(), by_form.end(), cand,
                                   [&](uint32_t i, std::string_view c) { return cl.dos(cl.names[i]) < c; });
        return it != by_form.end() && cl.dos(cl.names[*it]) == cand;
    };

    // Decided while every form is still in place; written afterwards.
    std::vector<std::pair<uint32_t, uint32_t>> given;  // (name, record of its generated name)
    {
        // Room made at once for the names that will need a generated name.
        std::size_t more = 0, bytes = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (!has_form[i] || twin[i]) {
                ++more;
                bytes += l->names[i].host_len;
            }
        ds.aliases.reserve(more, bytes);
        given.reserve(more);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view host = l->host(l->names[i]);
        if (const uint32_t a = ds.aliases.of_host(host); a != Aliases::kNone) {
            given.emplace_back(static_cast<uint32_t>(i), a);  // once given, a generated name stays
            continue;
        }
        if (has_form[i] && !twin[i] && !ds.aliases.issued(l->dos(l->names[i]))) continue;
        AliasStem stem = alias_stem(host);
        std::string key = stem.base + "." + stem.ext;
        unsigned& k = ds.next_n[key];
        if (k == 0) k = 1;
        for (;; ++k) {
            std::string cand = alias_name(stem, k);
            if (!ds.aliases.issued(cand) && !is_form(cand)) {
                given.emplace_back(static_cast<uint32_t>(i), ds.aliases.add(host, cand));
                ++k;
                break;
            }
        }
    }
    std::vector<uint32_t>().swap(by_form);
    l->dos_names.reserve(l->dos_names.size() + given.size() * 12);
    for (auto [i, a] : given) set_dos(*l, l->names[i], ds.aliases.alias(a));
    l->dos_order.resize(count);
    for (std::size_t i = 0; i < count; ++i) l->dos_order[i] = static_cast<uint32_t>(i);
    std::sort(l->dos_order.begin(), l->dos_order.end(), dos_less);
    return l;
}

constexpr std::size_t kMaxWatches = 512;  // watches for the listings' trust
constexpr std::size_t kMaxFds = 256;      // descriptors kept in the nodes
constexpr std::size_t kMaxQueued = 4096;  // more events than this untaken: one overflow
constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

}  // namespace

std::string join_rel(const std::string& rel, std::string_view name) {
    std::string r = rel;
    if (!r.empty()) r += '/';
    r.append(name);
    return r;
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

namespace {
// Byte order of two DOS names, compared in place: they are at most 12
// bytes, shorter than a call to compare them would be worth.
bool name_before(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}
}  // namespace

const Listing::Name* Listing::find(std::string_view d) const {
    auto it = std::lower_bound(dos_order.begin(), dos_order.end(), d,
                               [&](uint32_t i, std::string_view x) { return name_before(dos(names[i]), x); });
    return it != dos_order.end() && dos(names[*it]) == d ? &names[*it] : nullptr;
}

const Listing::Name* Listing::find_host(std::string_view h) const {
    auto it = std::lower_bound(names.begin(), names.end(), h,
                               [&](const Name& n, std::string_view x) { return host(n) < x; });
    return it != names.end() && host(*it) == h ? &*it : nullptr;
}

uint64_t Listing::ino_of(const Name& n) const {
    const auto i = static_cast<uint32_t>(&n - names.data());
    auto it = std::lower_bound(inos.begin(), inos.end(), std::pair<uint32_t, uint64_t>{i, 0});
    return it != inos.end() && it->first == i ? it->second : 0;
}

// ---- generated names ------------------------------------------------------------

uint32_t Aliases::find(const std::vector<uint32_t>& table, std::string_view key, bool by_host) const {
    if (table.empty()) return kNone;
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = std::hash<std::string_view>{}(key) & mask; table[at]; at = (at + 1) & mask) {
        const Rec& r = recs_[table[at] - 1];
        if (!r.gone && (by_host ? host(r) : std::string_view(r.alias, r.alias_len)) == key) return table[at] - 1;
    }
    return kNone;
}

void Aliases::put(std::vector<uint32_t>& table, uint32_t rec, std::string_view key) {
    const std::size_t mask = table.size() - 1;
    std::size_t at = std::hash<std::string_view>{}(key) & mask;
    while (table[at]) at = (at + 1) & mask;
    table[at] = rec + 1;
}

// Tables of `size` slots (a power of two); the records let go are left out.
void Aliases::rehash(std::size_t size) {
    std::vector<uint32_t>(size, 0).swap(by_host_);
    std::vector<uint32_t>(size, 0).swap(by_alias_);
    for (uint32_t i = 0; i < recs_.size(); ++i)
        if (!recs_[i].gone) {
            put(by_host_, i, host(recs_[i]));
            put(by_alias_, i, alias(i));
        }
}

void Aliases::reserve(std::size_t more, std::size_t bytes) {
    if (more == 0) return;
    recs_.reserve(recs_.size() + more);
    hosts_.reserve(hosts_.size() + bytes);
    std::size_t size = std::max<std::size_t>(16, by_host_.size());
    while ((recs_.size() + more) * 2 > size) size *= 2;
    if (size != by_host_.size()) rehash(size);
}

uint32_t Aliases::of_host(std::string_view h) const { return find(by_host_, h, true); }

bool Aliases::issued(std::string_view a) const { return find(by_alias_, a, false) != kNone; }

uint32_t Aliases::add(std::string_view h, std::string_view a) {
    if ((recs_.size() + 1) * 2 > by_host_.size()) rehash(std::max<std::size_t>(16, by_host_.size() * 2));
    Rec r;
    r.host_at = static_cast<uint32_t>(hosts_.size());
    r.host_len = static_cast<uint8_t>(h.size());
    r.alias_len = static_cast<uint8_t>(std::min<std::size_t>(a.size(), sizeof r.alias));
    std::memcpy(r.alias, a.data(), r.alias_len);
    hosts_.append(h);
    const auto i = static_cast<uint32_t>(recs_.size());
    recs_.push_back(r);
    put(by_host_, i, h);
    put(by_alias_, i, alias(i));
    ++live_;
    return i;
}

void Aliases::release(std::string_view a) {
    const uint32_t i = find(by_alias_, a, false);
    if (i == kNone) return;
    recs_[i].gone = true;
    --live_;
}

// ---- the tree -----------------------------------------------------------------

DirTree::~DirTree() = default;  // its watches go with the instance

DirTree::Node& DirTree::node_of(const struct ::stat& st) {
    auto& slot = nodes_[{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}];
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->dev = static_cast<uint64_t>(st.st_dev);
        slot->ino = static_cast<uint64_t>(st.st_ino);
    }
    return *slot;
}

DirTree::Node& DirTree::root(const std::shared_ptr<const host::Fd>& fd, const struct ::stat& st) {
    Node& n = node_of(st);
    out_of_lru(n);
    if (n.fd != fd) n.fd_unread = true;  // the machine's own, opened for it
    n.fd = fd;
    n.pinned = true;
    return n;
}

bool DirTree::remote_dev(uint64_t dev, int fd) {
    auto it = remote_.find(dev);
    if (it == remote_.end()) it = remote_.emplace(dev, changes_unseen_by_watches(host::fs_type(fd))).first;
    return it->second;
}

void DirTree::touch(Node& n) {
    if (n.in_lru) lru_.splice(lru_.begin(), lru_, n.lru_at);
}

void DirTree::out_of_lru(Node& n) {
    if (!n.in_lru) return;
    lru_.erase(n.lru_at);
    n.in_lru = false;
}

void DirTree::trim_fds() {
    while (lru_.size() > kMaxFds) {
        Node* o = lru_.back();
        lru_.pop_back();
        o->in_lru = false;
        o->fd.reset();
    }
}

void DirTree::keep_fd(Node& n, std::shared_ptr<const host::Fd> fd) {
    if (n.pinned) return;
    n.fd = std::move(fd);
    n.fd_unread = true;  // just opened by a step
    if (n.list_uses > 0) return;  // held while the list's watch reads from it
    if (n.in_lru) {
        touch(n);
        return;
    }
    n.lru_at = lru_.insert(lru_.begin(), &n);
    n.in_lru = true;
    trim_fds();
}

bool DirTree::add_watch(Node& n, int dirfd) {
    if (n.wd >= 0) return true;
    if (watch_failed_ || ended_) return false;
    if (!watch_fd_.ok()) {
        watch_fd_ = host::Fd(host::watch_open());
        if (!watch_fd_.ok()) {
            watch_failed_ = true;
            return false;
        }
        open_changes();
        if (changes_fd_.ok() && host::changes_add(changes_fd_.get(), watch_fd_.get(), 1) < 0) changes_fd_.reset();
    }
    const int wd = host::watch_add(watch_fd_.get(), dirfd, here_);
    if (wd < 0) return false;
    if (auto it = by_watch_.find(wd); it != by_watch_.end() && it->second != &n) {
        // The same watch for another node (the same directory under another
        // device and inode: never expected); it passes to this one.
        Node& other = *it->second;
        other.wd = -1;
        set_stale(other);
    }
    n.wd = wd;
    by_watch_[wd] = &n;
    set_stale(n);  // read once more, now that changes are seen
    n.expected.clear();
    return true;
}

void DirTree::drop_watch(Node& n) {
    if (n.wd < 0) return;
    by_watch_.erase(n.wd);
    if (watch_fd_.ok()) host::watch_remove(watch_fd_.get(), n.wd);
    n.wd = -1;
    set_stale(n);
}

void DirTree::cache_watch(Node& n, int dirfd) {
    if (n.cache_watch || n.remote || cache_watches_ >= kMaxWatches) return;
    if (!add_watch(n, dirfd)) return;
    n.cache_watch = true;
    ++cache_watches_;
}

bool DirTree::list_watch(Node& n, int dirfd) {
    if (!add_watch(n, dirfd)) return false;
    ++n.list_uses;
    ++list_uses_;
    out_of_lru(n);
    return true;
}

void DirTree::list_release(Node& n) {
    if (n.list_uses == 0) return;
    --n.list_uses;
    --list_uses_;
    if (n.list_uses > 0) return;
    if (!n.cache_watch) drop_watch(n);
    if (n.fd && !n.pinned) {
        n.lru_at = lru_.insert(lru_.begin(), &n);
        n.in_lru = true;
        trim_fds();
    }
}

void DirTree::end_of_run() {
    ended_ = true;
    // An instance holding no watch is torn down at once: no child for it.
    if (watch_fd_.ok() && !by_watch_.empty()) host::watch_close_at_exit(watch_fd_.release());
    watch_fd_.reset();
    here_.fd.reset();
    by_watch_.clear();
    for (auto& [id, n] : nodes_) {
        n->wd = -1;
        set_stale(*n);
    }
}

void DirTree::pump() {
    if (!watch_fd_.ok() || by_watch_.empty()) return;
    std::vector<host::WatchEvent> events;
    host::watch_read(watch_fd_.get(), events);
    for (auto& e : events) {
        Node* n = nullptr;
        if (auto it = by_watch_.find(e.wd); it != by_watch_.end()) n = it->second;
        if (e.mask & IN_Q_OVERFLOW) {
            ++dir_events_;
            for (auto& [id, o] : nodes_) {
                set_stale(*o);
                o->expected.clear();
                o->dirs_moved_at = dir_events_;
            }
        } else if (n && (e.mask & IN_IGNORED)) {  // the watch is gone (the directory was removed)
            by_watch_.erase(e.wd);
            n->wd = -1;
            if (n->cache_watch) {
                n->cache_watch = false;
                --cache_watches_;
            }
            set_stale(*n);
        } else if (n) {
            const uint32_t kind = e.mask & kNameEvents;
            if (!kind) {
                if (e.mask & IN_DELETE_SELF) set_stale(*n);
            } else if (auto x = n->expected.find({kind, e.name}); x != n->expected.end()) {
                n->expected.erase(x);
            } else {
                set_stale(*n);
                if ((e.mask & IN_ISDIR) && !e.name.empty() && e.name[0] != '.') n->dirs_moved_at = ++dir_events_;
            }
        }
        if (list_uses_ > 0 && (n || (e.mask & IN_Q_OVERFLOW))) {
            if (list_queue_.size() >= kMaxQueued) {
                list_queue_.clear();
                list_queue_.push_back(Event{nullptr, IN_Q_OVERFLOW, {}});
            }
            list_queue_.push_back(Event{n, e.mask, std::move(e.name)});
        }
    }
}

void DirTree::open_changes() {
    if (mounts_tried_) return;
    mounts_tried_ = true;
    mounts_fd_ = host::Fd(host::mounts_open());
    changes_fd_ = host::Fd(host::changes_open());
    if (changes_fd_.ok() && mounts_fd_.ok() && host::changes_add(changes_fd_.get(), mounts_fd_.get(), 2) < 0)
        changes_fd_.reset();
}

void DirTree::refresh() {
    if (ended_) return;
    open_changes();
    const int got = changes_fd_.ok()
                        ? host::changes_ready(changes_fd_.get())
                        : host::poll_changes(by_watch_.empty() ? -1 : watch_fd_.get(), mounts_fd_.get());
    // A file system mounted or taken off anywhere: a name may lead
    // elsewhere now without any change in its directory.
    if (got & 2)
        for (auto& [id, n] : nodes_) n->children.clear();
    if (got & 1) pump();
}

std::vector<DirTree::Event> DirTree::list_events() {
    pump();
    told_ = dir_events_;
    return std::exchange(list_queue_, {});
}

void DirTree::list_forget() {
    pump();
    list_queue_.clear();
}

DirTree::Step DirTree::step(Node& from, int from_fd, int rootfd, const std::string& rel_from,
                            const std::string& name, uint64_t ino, uint64_t root_dev) {
    Step s;
    // Without the mount table's word a name may lead elsewhere unseen.
    const bool known = trusted(from) && mounts_fd_.ok();
    if (known)
        if (auto it = from.children.find(name); it != from.children.end() && it->second->fd) {
            s.node = it->second;
            touch(*s.node);
            s.fd = s.node->fd;
            return s;
        }
    // The stat first only where it may spare the open: the listing's inode
    // number is a node with a descriptor, or there is no such number.
    bool stat_first = ino == 0;
    if (ino) {
        const auto it = nodes_.find({from.dev, ino});
        stat_first = it != nodes_.end() && it->second->fd;
    }
    struct ::stat ls;
    if (stat_first)
        if (const int rc = host::stat_at(from_fd, name, ls); rc < 0) {
            s.err = rc;
            return s;
        }
    if (!stat_first || S_ISDIR(ls.st_mode)) {
        Node* c = stat_first ? &node_of(ls) : nullptr;
        if (!c || !c->fd) {
            host::Fd d(host::open_beneath_no_links(from_fd, name, O_RDONLY | O_DIRECTORY));
            struct ::stat st;
            if (!d.ok() || host::stat_fd(d.get(), st) < 0) {
                s.err = d.ok() ? -EIO : d.get();
                if (s.err != -ELOOP) return s;
                s.err = 0;  // a link (since the stat, if one was taken): taken as a link below
                if (const int rc = host::stat_at(from_fd, name, ls); rc < 0) {
                    s.err = rc;
                    return s;
                }
            } else {
                Node& o = node_of(st);
                s.node = &o;
                s.st = st;
                s.fd = std::make_shared<const host::Fd>(std::move(d));
                if (static_cast<uint64_t>(st.st_dev) == root_dev) keep_fd(o, s.fd);
                if (known) from.children[name] = &o;
                return s;
            }
        } else {
            touch(*c);
            s.node = c;
            s.fd = c->fd;
            s.st = ls;
            if (known) from.children[name] = c;
            return s;
        }
    }
    if (!S_ISLNK(ls.st_mode)) {
        s.err = -ENOTDIR;
        return s;
    }
    // A link: the kernel follows it from the drive root, beneath it; a
    // trash is never entered through one.
    host::Fd d(host::open_beneath(rootfd, join_rel(rel_from, name), O_RDONLY | O_DIRECTORY));
    struct ::stat st;
    if (!d.ok() || host::stat_fd(d.get(), st) < 0) {
        s.err = d.ok() ? -EIO : d.get();
        return s;
    }
    if (host::reached_trash(rootfd, d.get())) {
        s.err = -ENOENT;
        return s;
    }
    s.node = &node_of(st);
    s.st = st;
    s.fd = std::make_shared<const host::Fd>(std::move(d));
    return s;
}

void DirTree::removed(Node& n, int dirfd, const std::string& host, bool moved) {
    n.children.erase(host);
    n.held_entries = false;  // it may be the last one
    if (n.wd >= 0) n.expected.emplace(moved ? IN_MOVED_FROM : IN_DELETE, host);
    else cache_watch(n, dirfd);  // from now on the machine's own removals are told apart
}

void DirTree::before_removal(Node& n, int dirfd) {
    // Watched from now on, so that the machine's own removals are told
    // apart from other changes (the listing is read once more first).
    if (n.wd < 0) cache_watch(n, dirfd);
}

void DirTree::added(Node& n, const std::string& host, bool moved) {
    if (n.wd >= 0) n.expected.emplace(moved ? IN_MOVED_TO : IN_CREATE, host);
    set_stale(n);
}

void DirTree::claim_name(Node& n, const std::string& dos) { n.aliases.release(dos); }

std::shared_ptr<const Listing> DirTree::listing(Node& n, int rootfd, int dirfd, const std::string& rel,
                                                bool dirs_only) {
    // A listing is trusted only while the directory's watch has seen no
    // change but the machine's own since it was read: no clock decides.
    // A listing of directories only serves only those who want no more.
    const bool usable = n.listing && (dirs_only || n.listing->complete);
    const bool trust = n.listing && trusted(n);
    if (usable && trust) return n.listing;

    host::DirNames raw;
    if (trust) {
        // A listing of the directories alone that still holds: the complete
        // one is made from the entries read with it, without reading the
        // directory again.
        raw = std::move(n.entries);
    } else {
        // Watched from now on (before the read, so that no change after it
        // goes unseen), while the machine holds fewer than kMaxWatches and
        // the file system's changes reach a watch: the listing is trusted
        // then. Otherwise it is read again at each use.
        if (!n.cache_watch && !n.remote) n.remote = remote_dev(n.dev, dirfd);
        cache_watch(n, dirfd);
        const bool own = n.fd && n.fd->get() == dirfd;
        const bool unread = own && n.fd_unread;
        if (own) n.fd_unread = false;
        if (const int rc = host::read_dir(dirfd, raw, unread); rc < 0) {
            auto failed = std::make_shared<Listing>();
            failed->error = rc;
            return failed;
        }
        // A trash is known by its identity only among entries that may be
        // directories: only then is the home trash looked at again.
        if (std::any_of(raw.entries.begin(), raw.entries.end(),
                        [](const host::DirNames::Entry& e) { return e.type == DT_DIR || e.type == DT_UNKNOWN; }))
            host::refresh_known_trashes();
        n.entries = host::DirNames();
        n.clean = true;
        n.held_entries = !raw.entries.empty();
        n.expected.clear();
        n.children.clear();
        if (usable && only_removed(rootfd, dirfd, rel, raw, *n.listing)) {
            if (!n.listing->complete) n.entries = std::move(raw);
            return n.listing;
        }
    }
    std::shared_ptr<Listing> l;
    if (dirs_only) l = plain_dirs_listing(rootfd, dirfd, rel, raw, n);
    if (l && !l->complete) n.entries = std::move(raw);  // for a complete listing, should one be asked for
    if (!l) l = complete_listing(rootfd, dirfd, rel, raw, n);
    l->dev = n.dev;
    l->ino = n.ino;
    n.listing = l;
    return l;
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
