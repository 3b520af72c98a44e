#include "dos/dircache.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>

#include "dos/trash.h"

namespace pc::dos {

namespace {

constexpr long long kNs = 1000000000LL;
constexpr long long kTrustAfter = 2 * kNs + kNs / 10;

long long ns_of(const struct timespec& t) { return static_cast<long long>(t.tv_sec) * kNs + t.tv_nsec; }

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
    if (e.type == DT_REG || e.type == DT_DIR) return true;
    if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
    struct ::stat es;
    if (host::stat_at(dirfd, e.name, es) < 0) return false;
    if (S_ISLNK(es.st_mode)) {
        host::Fd t(host::open_beneath(rootfd, join_rel(rel, e.name), O_PATH));
        if (!t.ok() || host::stat_fd(t.get(), es) < 0) return false;
        if (S_ISDIR(es.st_mode) && host::is_home_trash(es)) return false;
        if (host::reached_trash(rootfd, t.get())) return false;
    }
    return S_ISREG(es.st_mode) || S_ISDIR(es.st_mode);
}


// True when `now` is what `old` read, less some entries that went away:
// the old listing then still names everything there is, and as removals
// never change the DOS names of the entries that stay, it can be kept (the
// gone entries fail when used, as every use looks at the entry itself).
bool only_removed(int rootfd, int dirfd, const std::string& rel,
                  const std::vector<host::DirEntry>& now, const Listing& old) {
    std::size_t j = 0;
    for (const auto& e : now) {
        while (j < old.raw.size() && !(old.raw[j] == e)) ++j;
        if (j == old.raw.size()) return false;
        ++j;
        // A link may have come to point elsewhere without any change here.
        if ((e.type == DT_LNK || e.type == DT_UNKNOWN) &&
            shown_entry(rootfd, dirfd, rel, e) != (old.by_host.count(e.name) != 0))
            return false;
    }
    return true;
}

}  // namespace

std::string join_rel(const std::string& rel, const std::string& name) {
    return rel.empty() ? name : rel + "/" + name;
}

void dos_time(std::time_t t, uint16_t& time, uint16_t& date) {
    struct tm tm;
    if (!host::local_time(t, tm) || tm.tm_year < 80) {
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

// Everything kept per host directory for the whole run: the generated names
// ever issued there, and the last listing.
struct DirCache::DirState {
    std::shared_ptr<const Listing> cached;
    long long mtime_ns = 0, read_ns = 0;  // the directory's time stamp, and when it was read
    std::unordered_map<std::string, std::string> host_to_alias, alias_to_host;
    std::unordered_map<std::string, unsigned> next_n;  // per alias stem
};

DirCache::DirCache() = default;
DirCache::~DirCache() = default;

std::shared_ptr<const Listing> DirCache::listing(int rootfd, int dirfd, const std::string& rel) {
    struct ::stat st;
    if (host::stat_fd(dirfd, st) < 0) return std::make_shared<Listing>();
    auto& slot = dirs_[{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}];
    if (!slot) slot = std::make_unique<DirState>();
    DirState& ds = *slot;
    long long mtime = ns_of(st.st_mtim);
    // A listing is trusted while the directory's time stamp is unchanged, and
    // only when it was read well after that time stamp: time stamps are
    // coarse (the kernel's clock tick; two seconds on FAT), so a change
    // within the same step would not show in the stamp.
    if (ds.cached && ds.mtime_ns == mtime && ds.read_ns > mtime + kTrustAfter)
        return ds.cached;

    long long read_ns = host::now_ns();
    std::vector<host::DirEntry> raw;
    host::read_dir(dirfd, raw);
    if (ds.cached && only_removed(rootfd, dirfd, rel, raw, *ds.cached)) {
        ds.mtime_ns = mtime;
        ds.read_ns = read_ns;
        return ds.cached;
    }

    auto l = std::make_shared<Listing>();
    std::vector<std::string> hosts;
    for (const auto& e : raw)
        if (shown_entry(rootfd, dirfd, rel, e)) hosts.push_back(e.name);
    l->raw = std::move(raw);
    std::sort(hosts.begin(), hosts.end());

    // The DOS forms of the host names that are valid 8.3 names in code page
    // 437; twins (names of one form) get generated names.
    std::vector<std::optional<std::string>> forms;
    std::unordered_map<std::string, int> twins;
    for (const auto& h : hosts) {
        forms.push_back(dos_form(h));
        if (forms.back()) ++twins[*forms.back()];
    }

    l->names.resize(hosts.size());
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        auto& n = l->names[i];
        n.host = hosts[i];
        if (auto a = ds.host_to_alias.find(n.host); a != ds.host_to_alias.end()) {
            n.dos = a->second;  // once given, a generated name stays
        } else if (forms[i] && twins[*forms[i]] == 1 && !ds.alias_to_host.count(*forms[i])) {
            n.dos = *forms[i];
        } else {
            pending.push_back(i);
        }
    }
    for (std::size_t i : pending) {
        auto& n = l->names[i];
        AliasStem stem = alias_stem(n.host);
        std::string key = stem.base + "." + stem.ext;
        unsigned& k = ds.next_n[key];
        if (k == 0) k = 1;
        for (;; ++k) {
            std::string cand = alias_name(stem, k);
            if (!ds.alias_to_host.count(cand) && !twins.count(cand)) {
                n.dos = cand;
                ds.alias_to_host[cand] = n.host;
                ds.host_to_alias[n.host] = cand;
                ++k;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < l->names.size(); ++i) {
        auto& n = l->names[i];
        n.fcb = to_fcb(n.dos);
        l->by_dos.emplace(n.dos, i);
        l->by_host.emplace(n.host, i);
    }
    ds.cached = l;
    ds.mtime_ns = mtime;
    ds.read_ns = read_ns;
    return l;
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
                                    struct ::stat* st_out) {
    struct ::stat st;
    if (host::stat_at(dirfd, host, st) < 0) return std::nullopt;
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
