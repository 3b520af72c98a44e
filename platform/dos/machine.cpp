#include "dos/machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dos/trash.h"
#include "hooks.h"

namespace pc::dos {

namespace {

constexpr uint32_t kSearchCheck = 0x5A5AA5A5u;
constexpr std::size_t kMaxSearches = 64;
constexpr std::size_t kMaxPath = 127;
constexpr long long kNs = 1000000000LL;
constexpr long long kTrustAfter = 2 * kNs + kNs / 10;

long long ns_of(const struct timespec& t) { return static_cast<long long>(t.tv_sec) * kNs + t.tv_nsec; }

long long now_ns() {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return ns_of(t);
}

std::string join_rel(const std::string& rel, const std::string& name) {
    return rel.empty() ? name : rel + "/" + name;
}

std::size_t dos_length(const std::vector<std::string>& comps) {
    std::size_t n = 0;
    for (const auto& c : comps) n += c.size() + (n ? 1 : 0);
    return n;
}

// Entries the user cannot write: by the permission bits of the class the
// user falls in. The superuser may write anything, so for it an entry is
// read-only when nobody has write permission.
bool read_only(const struct ::stat& st) {
    uid_t u = ::geteuid();
    if (u == 0) return (st.st_mode & 0222) == 0;
    if (st.st_uid == u) return !(st.st_mode & S_IWUSR);
    bool in_group = st.st_gid == ::getegid();
    if (!in_group) {
        gid_t groups[256];
        int n = ::getgroups(256, groups);
        for (int i = 0; i < n; ++i) if (groups[i] == st.st_gid) in_group = true;
    }
    if (in_group) return !(st.st_mode & S_IWGRP);
    return !(st.st_mode & S_IWOTH);
}

bool mask_admits(uint8_t attr, uint16_t mask) {
    if ((mask & 0xFF) == kVolume) return false;  // volume label only: there are none
    if ((attr & kHidden) && !(mask & kHidden)) return false;
    if ((attr & kSystem) && !(mask & kSystem)) return false;
    if ((attr & kDirectory) && !(mask & kDirectory)) return false;
    return true;
}

void put16(uint8_t* p, uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
void put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF; }
uint32_t get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void fill_dta(uint8_t* dta, const EntryInfo& e) {
    std::memset(dta + kDtaAttr, 0, kDtaSize_ - kDtaAttr);
    dta[kDtaAttr] = e.attr;
    put16(dta + kDtaTime, e.time);
    put16(dta + kDtaDate, e.date);
    put32(dta + kDtaSize, e.size);
    std::memcpy(dta + kDtaName, e.name.data(), std::min<std::size_t>(e.name.size(), 12));
}

}  // namespace

void dos_time(std::time_t t, uint16_t& time, uint16_t& date) {
    struct tm tm;
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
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

// ---- internal state ----------------------------------------------------------

struct Machine::Listing {
    struct Name {
        std::string host, dos;
        Fcb fcb;
    };
    std::vector<host::DirEntry> raw;  // every entry, in the file system's order
    std::vector<Name> names;  // those shown, in host name order
    std::unordered_map<std::string, std::size_t> by_dos, by_host;
    const Name* find(const std::string& dos) const {
        auto it = by_dos.find(dos);
        return it == by_dos.end() ? nullptr : &names[it->second];
    }
};

// Everything kept per host directory for the whole run: the generated names
// ever issued there, and the last listing.
struct Machine::DirState {
    std::shared_ptr<const Listing> cached;
    long long mtime_ns = 0, read_ns = 0;  // the directory's time stamp, and when it was read
    std::unordered_map<std::string, std::string> host_to_alias, alias_to_host;
    std::unordered_map<std::string, unsigned> next_n;  // per alias stem
};

struct Machine::Search {
    int drive = 0;
    std::string rel;
    bool root = false;
    Fcb pattern{};
    uint16_t mask = 0;
    std::shared_ptr<const Listing> list;
    long next = 0;  // -2: ".", -1: "..", then listing positions
};

struct Machine::Handle {
    enum Kind { Free, Console, Null, File } kind = Free;
    host::Fd fd;
    uint8_t access = 0;
};

struct Machine::Where {
    int drive = 0;
    int root = -1;                    // the drive root (the machine's own descriptor)
    host::Fd dir;                     // the directory holding the leaf
    std::string rel;                  // host path of that directory below the root
    std::vector<std::string> comps;   // its DOS path components
    std::string leaf;                 // DOS name of the final component; "" for the root
    std::shared_ptr<const Listing> list;
    const Listing::Name* entry = nullptr;  // the leaf's entry when it exists
};

// ---- construction ------------------------------------------------------------------

Config config_from_settings(const Settings& s) {
    Config c;
    c.start_dir = s.start_dir;
    // C: is the start directory unless DIRASSIST_DRIVE_C says otherwise (an
    // empty value leaves it unmapped), so mapping a further drive keeps C:.
    c.drives[2] = c.start_dir;
    for (int i = 0; i < kDrives; ++i) {
        if (!s.drives[i]) continue;
        std::string p = *s.drives[i];
        if (!p.empty() && p[0] != '/') p = c.start_dir + "/" + p;
        c.drives[i] = p;
    }
    c.trash = s.trash;
    c.config_dir = s.config_dir;
    return c;
}

Config config_from_environment() { return config_from_settings(settings_from_environment()); }

Machine::Machine(const Config& cfg)
    : host_(cfg.drives), trash_(cfg.trash), config_dir_(cfg.config_dir), handles_(kHandles) {
    handles_[0].kind = handles_[1].kind = handles_[2].kind = Handle::Console;
    handles_[3].kind = handles_[4].kind = Handle::Null;
    dta_ = psp_.data() + 0x80;

    for (int d = 0; d < kDrives; ++d)
        if (!host_[d].empty() && host::within_trash(host_[d])) {
            std::fprintf(stderr, "dirassist: drive %c: (%s) lies in a trash and is not used\n",
                         'A' + d, host_[d].c_str());
            host_[d].clear();
        }
    // Every drive's directory is opened now, once (root_fd).
    for (int d = 0; d < kDrives; ++d) root_fd(d);

    // The start drive holds the start directory (the deepest mapping wins);
    // otherwise the root of the lowest mapped drive from C: up.
    std::string start;
    if (char* r = ::realpath(cfg.start_dir.c_str(), nullptr)) { start = r; std::free(r); }
    int best = -1;
    std::size_t best_len = 0;
    std::string best_root;
    for (int d = 0; d < kDrives && !start.empty(); ++d) {
        if (host_[d].empty()) continue;
        char* r = ::realpath(host_[d].c_str(), nullptr);
        if (!r) continue;
        std::string root = r;
        std::free(r);
        bool holds = start == root || root == "/" ||
                     (start.size() > root.size() && start.compare(0, root.size(), root) == 0 &&
                      start[root.size()] == '/');
        if (holds && (best < 0 || root.size() > best_len)) {
            best = d;
            best_len = root.size();
            best_root = root;
        }
    }
    if (best >= 0) {
        cur_drive_ = best;
        std::string rest = start.size() > best_root.size() ? start.substr(best_root.size()) : "";
        std::vector<std::string> comps;
        const int root = root_fd(best);
        std::string rel;
        bool ok = root >= 0;
        std::size_t pos = 0;
        while (ok && pos < rest.size()) {
            if (rest[pos] == '/') { ++pos; continue; }
            std::size_t end = rest.find('/', pos);
            if (end == std::string::npos) end = rest.size();
            std::string comp = rest.substr(pos, end - pos);
            pos = end;
            host::Fd dir(host::open_beneath(root, rel, O_RDONLY | O_DIRECTORY));
            if (!dir.ok()) { ok = false; break; }
            auto l = listing(root, dir.get(), rel);
            auto it = l->by_host.find(comp);
            if (it == l->by_host.end()) { ok = false; break; }
            comps.push_back(l->names[it->second].dos);
            rel = join_rel(rel, comp);
        }
        if (ok && dos_length(comps) <= kMaxCurDir) cwd_[best] = comps;
    } else {
        for (int i = 0; i < kDrives; ++i) {
            int d = (i + 2) % kDrives;  // C: .. Z:, then A:, B:
            if (!host_[d].empty()) { cur_drive_ = d; break; }
        }
    }
}

Machine::~Machine() = default;

bool Machine::mapped(int d) const { return d >= 0 && d < kDrives && !host_[d].empty(); }

bool Machine::ready(int d) const { return root_fd(d) >= 0; }

// A drive's directory is opened once, when the machine is made (or, when it
// was missing then, at the first use that finds it), and everything on the
// drive is looked up beneath that descriptor for the rest of the run:
// renaming the directory away, or putting a link or another directory in
// its place, changes nothing the program reaches. Once the directory itself
// is removed the drive is not ready.
int Machine::root_fd(int d) const {
    if (!mapped(d)) return -1;
    host::Fd& root = roots_[d];
    if (!root.ok()) {
        int fd = host::open_root(host_[d]);
        if (fd < 0) return -1;
        root = host::Fd(fd);
    }
    return host::dir_alive(root.get()) ? root.get() : -1;
}

bool Machine::select_drive(int d) {
    if (!mapped(d)) return false;
    cur_drive_ = d;
    return true;
}

Result<std::string> Machine::current_dir(int d) const {
    if (!mapped(d)) return fail<std::string>(Err::InvalidDrive);
    std::string s;
    for (const auto& c : cwd_[d]) s += (s.empty() ? "" : "\\") + c;
    return {s};
}

// ---- directory listings ---------------------------------------------------------

namespace {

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

}  // namespace

// True when `now` is what `old` read, less some entries that went away:
// the old listing then still names everything there is, and as removals
// never change the DOS names of the entries that stay, it can be kept (the
// gone entries fail when used, as every use looks at the entry itself).
bool Machine::only_removed(int rootfd, int dirfd, const std::string& rel,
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

std::shared_ptr<const Machine::Listing> Machine::listing(int rootfd, int dirfd,
                                                         const std::string& rel) {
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

    long long read_ns = now_ns();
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

std::optional<EntryInfo> Machine::info(int rootfd, int dirfd, const std::string& rel,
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

// ---- path resolution ------------------------------------------------------------

namespace {

// A typed component that DOS cuts to 8.3 (LONGNAMEX.TXT to LONGNAME.TXT)
// while the directory holds a host entry of exactly the typed name: the
// user means that entry (it shows under a generated name), and the cut name
// would reach a different file, or make one beside it. Such a name is
// refused rather than followed to the wrong file.
template <class Listing, class Name>
bool cut_misses_typed(const Listing& l, const std::string& typed, const std::string& cut,
                      const Name* hit) {
    const std::string typed_up = upper_437(typed);
    if (typed_up == cut) return false;  // taken as typed
    for (const auto& n : l.names)
        if (fold(n.host) == typed_up) return hit == nullptr || n.host != hit->host;
    return false;
}

}  // namespace

Result<Machine::Where> Machine::resolve(const std::string& path, bool pattern, bool dir_op) {
    if (path.empty() || path.size() > kMaxPath) return fail<Where>(Err::PathNotFound);
    Where w;
    std::size_t pos = 0;
    w.drive = cur_drive_;
    if (path.size() >= 2 && path[1] == ':') {
        char c = path[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return fail<Where>(Err::InvalidDrive);
        w.drive = c - 'A';
        pos = 2;
    }
    if (!mapped(w.drive)) return fail<Where>(Err::InvalidDrive);

    bool absolute = pos < path.size() && (path[pos] == '\\' || path[pos] == '/');
    std::vector<std::string> typed;
    while (pos < path.size()) {
        while (pos < path.size() && (path[pos] == '\\' || path[pos] == '/')) {
            // An empty component between two separators is refused.
            if (pos + 1 < path.size() && (path[pos + 1] == '\\' || path[pos + 1] == '/'))
                return fail<Where>(Err::PathNotFound);
            ++pos;
        }
        if (pos >= path.size()) {
            if (!dir_op && !typed.empty()) return fail<Where>(Err::PathNotFound);  // "NAME\" for a file
            break;
        }
        std::size_t end = path.find_first_of("\\/", pos);
        if (end == std::string::npos) end = path.size();
        typed.push_back(path.substr(pos, end - pos));
        pos = end;
    }

    std::vector<std::string> comps = absolute ? std::vector<std::string>{} : cwd_[w.drive];
    // What was typed for each component taken from the path (empty for the
    // ones of the current directory), to tell a cut name from a typed one.
    std::vector<std::string> typed_of(comps.size());
    bool last_is_name = false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        bool last = i + 1 == typed.size();
        auto cut = cut_83(typed[i], pattern && last);
        if (!cut) return fail<Where>(last && !dir_op ? Err::FileNotFound : Err::PathNotFound);
        if (*cut == ".") { last_is_name = false; continue; }
        if (*cut == "..") {
            if (!comps.empty()) {  // never above the root
                comps.pop_back();
                typed_of.pop_back();
            }
            last_is_name = false;
            continue;
        }
        comps.push_back(*cut);
        typed_of.push_back(typed[i]);
        last_is_name = true;
    }
    (void)last_is_name;
    std::string typed_leaf;
    if (!comps.empty()) {
        w.leaf = comps.back();
        typed_leaf = typed_of.back();
        comps.pop_back();
        typed_of.pop_back();
    }

    w.root = root_fd(w.drive);
    if (w.root < 0) return fail<Where>(Err::NotReady);
    w.dir = host::Fd(host::open_beneath(w.root, "", O_RDONLY | O_DIRECTORY));
    if (!w.dir.ok()) return fail<Where>(Err::NotReady);
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const std::string& c = comps[i];
        auto l = listing(w.root, w.dir.get(), w.rel);
        const auto* n = l->find(c);
        if (!typed_of[i].empty() && cut_misses_typed(*l, typed_of[i], c, n))
            return fail<Where>(Err::PathNotFound);
        if (!n) return fail<Where>(Err::PathNotFound);
        std::string rel = join_rel(w.rel, n->host);
        // A trash is never entered through a link (a link to one is not
        // listed; this also holds for one made after the listing was read).
        struct ::stat ls;
        if (host::stat_at(w.dir.get(), n->host, ls) < 0) return fail<Where>(Err::PathNotFound);
        host::Fd next(host::open_beneath(w.root, rel, O_RDONLY | O_DIRECTORY));
        if (!next.ok() || (S_ISLNK(ls.st_mode) && host::reached_trash(w.root, next.get())))
            return fail<Where>(Err::PathNotFound);
        w.dir = std::move(next);
        w.rel = rel;
        w.comps.push_back(c);
    }
    w.list = listing(w.root, w.dir.get(), w.rel);
    if (!w.leaf.empty() && !pattern) {
        w.entry = w.list->find(w.leaf);
        if (!typed_leaf.empty() && cut_misses_typed(*w.list, typed_leaf, w.leaf, w.entry))
            return fail<Where>(dir_op ? Err::PathNotFound : Err::AccessDenied);
    }
    struct ::stat st;
    if (w.entry && host::stat_at(w.dir.get(), w.entry->host, st) < 0) w.entry = nullptr;  // gone
    return {std::move(w)};
}

void Machine::claim_name(int dirfd, const std::string& dos) {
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

std::optional<Machine::OpenDir> Machine::open_dir(const std::string& path) {
    auto r = resolve(path, false, true);
    if (!r.ok()) return std::nullopt;
    Where& w = r.value;
    OpenDir d;
    if (w.leaf.empty()) {
        d.dir = std::move(w.dir);
        return d;
    }
    if (!w.entry) return std::nullopt;
    d.dir = host::Fd(host::open_beneath(w.root, join_rel(w.rel, w.entry->host), O_RDONLY | O_DIRECTORY));
    if (!d.dir.ok()) return std::nullopt;
    d.parent = std::move(w.dir);
    d.name = w.entry->host;
    return d;
}

bool Machine::is_cwd_or_above(int drive, const std::vector<std::string>& comps) const {
    const auto& cwd = cwd_[drive];
    return cwd.size() >= comps.size() && std::equal(comps.begin(), comps.end(), cwd.begin());
}

// ---- directory services --------------------------------------------------------

Err Machine::chdir(const std::string& path) {
    auto r = resolve(path, false, true);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    std::vector<std::string> comps = w.comps;
    if (!w.leaf.empty()) {
        if (!w.entry) return Err::PathNotFound;
        host::Fd d(host::open_beneath(w.root, join_rel(w.rel, w.entry->host),
                                      O_RDONLY | O_DIRECTORY));
        if (!d.ok()) return Err::PathNotFound;
        comps.push_back(w.leaf);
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
    int rc = host::make_dir(w.dir.get(), host_form(w.leaf), 0777);
    if (rc == -EEXIST) return Err::AccessDenied;
    if (rc < 0) return from_errno(-rc);
    claim_name(w.dir.get(), w.leaf);
    return Err::None;
}

Err Machine::rmdir(const std::string& path) {
    auto r = resolve(path, false, true);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    if (w.leaf.empty()) return Err::AccessDenied;  // the root
    if (!w.entry) return Err::PathNotFound;
    struct ::stat st;
    if (host::stat_at(w.dir.get(), w.entry->host, st) < 0) return Err::PathNotFound;
    if (S_ISLNK(st.st_mode)) return Err::AccessDenied;  // never through a link
    if (!S_ISDIR(st.st_mode)) return Err::PathNotFound;
    auto comps = w.comps;
    comps.push_back(w.leaf);
    if (is_cwd_or_above(w.drive, comps)) return Err::AccessDenied;
    int rc = host::remove_name(w.dir.get(), w.entry->host, true);
    if (rc == -ENOTEMPTY || rc == -EEXIST) return Err::AccessDenied;
    if (rc == -ENOTDIR) return Err::PathNotFound;
    return rc < 0 ? from_errno(-rc) : Err::None;
}

Err Machine::unlink(const std::string& path) {
    auto r = resolve(path, false, false);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    if (w.leaf.empty()) return Err::AccessDenied;
    if (!w.entry) return Err::FileNotFound;
    auto e = info(w.root, w.dir.get(), w.rel, w.entry->host, w.entry->dos);
    if (!e) return Err::FileNotFound;
    if (e->attr & (kDirectory | kReadOnly)) return Err::AccessDenied;
    // A link goes, not its target. With the trash, a file that cannot be
    // moved there stays, and the delete is refused (access denied).
    int rc = trash_ ? host::trash_at(w.dir.get(), w.entry->host)
                    : host::remove_name(w.dir.get(), w.entry->host, false);
    if (trash_ && rc == -EACCES) trash_refused_ = host::dir_path(w.dir.get());
    if (rc == -EISDIR) return Err::AccessDenied;
    return rc < 0 ? from_errno(-rc) : Err::None;
}

Err Machine::rename(const std::string& from, const std::string& to) {
    auto a = resolve(from, false, false);
    if (!a.ok()) return a.err;
    Where& s = a.value;
    int to_drive = cur_drive_;
    if (to.size() >= 2 && to[1] == ':') {
        char c = to[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        to_drive = (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
    }
    if (to_drive != s.drive) return Err::NotSameDevice;
    if (s.leaf.empty() || !s.entry) return Err::FileNotFound;
    auto b = resolve(to, false, false);
    if (!b.ok()) return b.err == Err::FileNotFound ? Err::PathNotFound : b.err;
    Where& t = b.value;
    if (t.leaf.empty()) return Err::PathNotFound;
    if (t.entry) return Err::AccessDenied;
    auto e = info(s.root, s.dir.get(), s.rel, s.entry->host, s.entry->dos);
    if (!e) return Err::FileNotFound;
    if (e->attr & kDirectory) {
        // Directories take a new name in place; they do not move.
        if (t.rel != s.rel) return Err::AccessDenied;
        auto comps = s.comps;
        comps.push_back(s.leaf);
        for (int d = 0; d < kDrives; ++d)
            if (host_[d] == host_[s.drive] && is_cwd_or_above(d, comps)) return Err::AccessDenied;
    }
    int rc = host::rename_noreplace(s.dir.get(), s.entry->host, t.dir.get(), host_form(t.leaf));
    if (rc == -EEXIST || rc == -ENOTEMPTY) return Err::AccessDenied;
    if (rc < 0) return from_errno(-rc);
    claim_name(t.dir.get(), t.leaf);
    return Err::None;
}

Result<uint8_t> Machine::get_attr(const std::string& path) {
    auto r = resolve(path, false, false);
    if (!r.ok()) return fail<uint8_t>(r.err);
    Where& w = r.value;
    if (w.leaf.empty() || !w.entry) return fail<uint8_t>(Err::FileNotFound);
    auto e = info(w.root, w.dir.get(), w.rel, w.entry->host, w.entry->dos);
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
    f.bytes_per_sector = static_cast<uint16_t>(cluster % 512 == 0 ? 512 : cluster);
    f.sectors_per_cluster = static_cast<uint16_t>(cluster / f.bytes_per_sector);
    unsigned long long total = static_cast<unsigned long long>(sv.f_blocks) * sv.f_frsize / cluster;
    unsigned long long avail = static_cast<unsigned long long>(sv.f_bavail) * sv.f_frsize / cluster;
    f.total_clusters = static_cast<uint16_t>(std::min<unsigned long long>(total, 0xFFFF));
    f.avail_clusters = static_cast<uint16_t>(std::min<unsigned long long>(avail, 0xFFFF));
    return {f};
}

// ---- handles ----------------------------------------------------------------------

int Machine::free_handle() const {
    for (int i = 0; i < kHandles; ++i)
        if (handles_[i].kind == Handle::Free) return i;
    return -1;
}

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
    auto e = info(w.root, w.dir.get(), w.rel, w.entry->host, w.entry->dos, &st);
    if (!e) return fail<uint16_t>(Err::FileNotFound);
    if (e->attr & kDirectory) return fail<uint16_t>(Err::AccessDenied);
    if (access != 0 && ((e->attr & kReadOnly) || st.st_size > 0xFFFFFFFFLL))
        return fail<uint16_t>(Err::AccessDenied);
    int h = free_handle();
    if (h < 0) return fail<uint16_t>(Err::TooManyOpenFiles);
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    host::Fd fd(host::open_beneath(w.root, join_rel(w.rel, w.entry->host),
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
        auto e = info(w.root, w.dir.get(), w.rel, w.entry->host, w.entry->dos, &st);
        if (!e || (e->attr & (kDirectory | kReadOnly)) || st.st_size > 0xFFFFFFFFLL)
            return fail<uint16_t>(Err::AccessDenied);
        fd = host::Fd(host::open_beneath(w.root, join_rel(w.rel, w.entry->host),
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
        fd = host::Fd(host::open_beneath(w.root, join_rel(w.rel, host_form(w.leaf)),
                                         O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, mode));
        if (!fd.ok()) {
            if (fd.get() == -EEXIST) return fail<uint16_t>(is_new ? Err::FileExists : Err::AccessDenied);
            return fail<uint16_t>(from_errno(-fd.get()));
        }
        claim_name(w.dir.get(), w.leaf);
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
    long long pos = host::seek(hd.fd.get(), 0, SEEK_CUR);
    if (pos < 0) return fail<uint16_t>(from_errno(static_cast<int>(-pos)));
    if (n == 0) {
        // A write of no bytes sets the length to the file pointer: longer
        // appends zero bytes, shorter cuts.
        int rc = host::truncate(hd.fd.get(), pos);
        if (rc < 0) return fail<uint16_t>(from_errno(-rc));
        return {0};
    }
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
    long long target = base + off;
    if (target < 0) return fail<uint32_t>(Err::InvalidFunction);
    long long r = host::seek(hd.fd.get(), target, SEEK_SET);
    if (r < 0) return fail<uint32_t>(from_errno(static_cast<int>(-r)));
    return {r > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(r)};
}

// ---- find first / next ------------------------------------------------------------

Err Machine::find_first(const std::string& pattern, uint16_t mask, uint8_t* dta) {
    if (!dta) return Err::InvalidData;
    auto r = resolve(pattern, true, false);
    if (!r.ok()) return r.err;
    Where& w = r.value;
    if (w.leaf.empty()) return Err::NoMoreFiles;
    auto s = std::make_unique<Search>();
    s->drive = w.drive;
    s->rel = w.rel;
    s->root = w.comps.empty();
    s->pattern = to_fcb(w.leaf);
    s->mask = mask;
    s->list = w.list;
    s->next = s->root ? 0 : -2;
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
    const int root = root_fd(s.drive);
    host::Fd dir;
    if (root >= 0) dir = host::Fd(host::open_beneath(root, s.rel, O_RDONLY | O_DIRECTORY));
    if (!dir.ok()) {
        searches_.erase(it);
        return Err::NoMoreFiles;
    }
    while (s.next < 0) {
        const char* dot = s.next == -2 ? "." : "..";
        ++s.next;
        if (!(s.mask & kDirectory) || !fcb_match(s.pattern, to_fcb(dot))) continue;
        struct ::stat st;
        if (host::stat_fd(dir.get(), st) < 0) continue;
        EntryInfo e;
        e.name = dot;
        e.attr = kDirectory;
        dos_time(st.st_mtim.tv_sec, e.time, e.date);
        fill_dta(dta, e);
        return Err::None;
    }
    while (static_cast<std::size_t>(s.next) < s.list->names.size()) {
        const auto& n = s.list->names[static_cast<std::size_t>(s.next++)];
        if (!fcb_match(s.pattern, n.fcb)) continue;
        auto e = info(root, dir.get(), s.rel, n.host, n.dos);
        if (!e || !mask_admits(e->attr, s.mask)) continue;
        fill_dta(dta, *e);
        return Err::None;
    }
    searches_.erase(it);
    return Err::NoMoreFiles;
}

// ---- the machine of the process ----------------------------------------------------

namespace {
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
    std::string volume = volume_top(trash_refused_);
    trash_refused_.clear();
    return volume;
}

Machine& machine() {
    auto& m = slot();
    if (!m) m = std::make_unique<Machine>(config_from_settings(settings()));
    return *m;
}

void install_machine(std::unique_ptr<Machine> m) { slot() = std::move(m); }

}  // namespace pc::dos
