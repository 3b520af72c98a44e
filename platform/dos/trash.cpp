// SPDX-License-Identifier: MIT
#include "dos/trash.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/hostops.h"

namespace pc::dos::host {

namespace {

bool same_file(const struct ::stat& a, const struct ::stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool plain_name(const std::string& n) {
    return !n.empty() && n.find('/') == std::string::npos && n != "." && n != "..";
}

// ".Trash" (the administrator's trash of a volume) or ".Trash-<uid>" (a
// user's own on that volume). Every user's is left out, not only ours.
bool volume_trash_name(std::string_view n) {
    if (n == ".Trash") return true;
    constexpr std::string_view prefix = ".Trash-";
    if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < n.size(); ++i)
        if (n[i] < '0' || n[i] > '9') return false;
    return true;
}

// The top of a file system: the directory above it lies on another device,
// or it is "/" itself.
bool fs_top(int dirfd) {
    struct ::stat self, up;
    if (stat_fd(dirfd, self) < 0 || stat_parent(dirfd, up) < 0) return false;
    return self.st_dev != up.st_dev || self.st_ino == up.st_ino;
}

// $XDG_DATA_HOME, by default ~/.local/share. Read at each use, so that a
// changed environment (tests) is followed at once.
std::string data_home() {
    const char* x = std::getenv("XDG_DATA_HOME");
    if (x && x[0] == '/') return x;
    const char* h = std::getenv("HOME");
    std::string home = h && h[0] == '/' ? h : "";
    if (home.empty()) home = user_home();
    return home.empty() ? std::string{} : home + "/.local/share";
}

// The home trash's path as the environment gives it now ("" for none). A
// read of a directory asks for it each time: it is made again only when
// XDG_DATA_HOME or HOME is not what it was at the last call.
const std::string& home_trash_path() {
    struct Made {
        bool made = false;
        std::optional<std::string> xdg, home;  // as they were
        std::string path;
    };
    static Made last;
    const char* x = std::getenv("XDG_DATA_HOME");
    const char* h = std::getenv("HOME");
    auto same = [](const std::optional<std::string>& was, const char* now) {
        return now ? was && *was == now : !was;
    };
    if (last.made && same(last.xdg, x) && same(last.home, h)) return last.path;
    last.made = true;
    last.xdg = x ? std::optional<std::string>(x) : std::nullopt;
    last.home = h ? std::optional<std::string>(h) : std::nullopt;
    const std::string d = data_home();
    last.path = d.empty() ? d : d + "/Trash";
    return last.path;
}

// The home trash's real path, kept while its configured path still leads
// to the same directory (one stat a call instead of a walk of the path).
std::string home_trash_real() {
    static std::string configured, real;
    static dev_t dev = 0;
    static ino_t ino = 0;
    const std::string now = home_trash_path();
    struct ::stat st;
    if (now.empty() || stat_path(now, st, true) < 0) return {};
    if (now != configured || real.empty() || st.st_dev != dev || st.st_ino != ino) {
        configured = now;
        real = real_path(now);
        dev = st.st_dev;
        ino = st.st_ino;
    }
    return real;
}

bool under(const std::string& path, const std::string& dir) {
    if (dir.empty()) return false;
    if (path == dir) return true;
    if (dir == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
           path[dir.size()] == '/';
}

// The identities of the trashes known: the home trash's (looked at again by
// refresh_known_trashes) and those of the volume trashes used.
struct KnownTrashes {
    bool home = false;
    dev_t home_dev = 0;
    ino_t home_ino = 0;
    struct Volume {
        dev_t dev;
        ino_t ino;
        std::string path;  // where it was found, to tell a stale identity (the volume gone, the inode reused)
    };
    std::vector<Volume> volumes;
};

KnownTrashes& known() {
    static KnownTrashes k;
    return k;
}

void note_trash(int fd) {
    struct ::stat st;
    if (stat_fd(fd, st) < 0) return;
    const std::string path = dir_path(fd);
    if (path.empty()) return;
    auto& v = known().volumes;
    for (auto& k : v)
        if (k.dev == st.st_dev && k.ino == st.st_ino) {
            k.path = path;
            return;
        }
    v.push_back({st.st_dev, st.st_ino, path});
}

// Opens (making it when missing) the directory `name` below `dirfd`,
// refusing a link in its place.
Fd open_sub(int dirfd, const std::string& name) {
    const int rc = make_dir(dirfd, name, 0700);
    if (rc < 0 && rc != -EEXIST) return Fd{};
    if (rc == 0 && sync_dir(dirfd) < 0) return Fd{};  // a directory made is durable before it is used
    return Fd(open_at(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
}

// One trash: its files/ and info/ directories, and what a record's Path is
// written relative to ("" for absolute paths).
struct TrashDir {
    Fd files, info;
    std::string top;
};

bool open_parts(int trashfd, TrashDir& t) {
    t.files = open_sub(trashfd, "files");
    t.info = open_sub(trashfd, "info");
    return t.files.ok() && t.info.ok();
}

// The home trash as it was last opened: used again while the data
// directory, the trash and its files/ and info/ are still what the same
// paths lead to (four stats instead of opening and making them again).
struct HomeTrash {
    std::string data;
    struct ::stat data_st{}, trash_st{}, files_st{}, info_st{};
    Fd trash;
    TrashDir parts;
};

HomeTrash& home_cache() {
    static HomeTrash h;
    return h;
}

bool still(const struct ::stat& was, int rc, const struct ::stat& now) {
    return rc == 0 && same_file(was, now) && S_ISDIR(now.st_mode);
}

// The home trash serves the files on the device of the data directory
// (which is made when missing, as the trash is): 1 when it is open in
// home_cache().parts, 0 when the file lies on another device, -1 when it
// cannot be used.
int home_trash(dev_t dev) {
    std::string data = data_home();
    if (data.empty()) return 0;
    HomeTrash& h = home_cache();
    struct ::stat st;
    if (h.trash.ok() && h.data == data && still(h.data_st, stat_path(data, st, true), st) &&
        still(h.trash_st, stat_path(data + "/Trash", st, true), st) &&
        still(h.files_st, stat_at(h.trash.get(), "files", st), st) &&
        still(h.info_st, stat_at(h.trash.get(), "info", st), st)) {
        if (h.data_st.st_dev != dev) return 0;
        return h.trash_st.st_dev == dev ? 1 : -1;
    }
    h = HomeTrash{};
    make_dirs(data, 0700);
    Fd d(open_root(data));
    if (!d.ok() || stat_fd(d.get(), h.data_st) < 0) return 0;
    if (h.data_st.st_dev != dev) return 0;
    if (const int rc = make_dir(d.get(), "Trash", 0700); rc < 0 && rc != -EEXIST) return -1;
    else if (rc == 0 && sync_dir(d.get()) < 0) return -1;
    Fd trash(open_at(d.get(), "Trash", O_RDONLY | O_DIRECTORY));
    if (!trash.ok() || stat_fd(trash.get(), h.trash_st) < 0 || h.trash_st.st_dev != dev) return -1;
    if (!open_parts(trash.get(), h.parts) || stat_fd(h.parts.files.get(), h.files_st) < 0 ||
        stat_fd(h.parts.info.get(), h.info_st) < 0) {
        h = HomeTrash{};
        return -1;
    }
    h.data = data;
    h.trash = std::move(trash);
    known().home = true;
    known().home_dev = h.trash_st.st_dev;
    known().home_ino = h.trash_st.st_ino;
    return 1;
}

// A directory of a volume's trash is ours only when it is a real directory
// (no link), owned by us, that no one else may write to.
bool own_dir(int fd) {
    struct ::stat st;
    return stat_fd(fd, st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == credentials().uid &&
           (st.st_mode & 022) == 0;
}

// The trash of the volume the directory `dirfd` lies on: $topdir/.Trash/<uid>
// when the administrator made $topdir/.Trash (a directory, not a link, with
// the sticky bit), else $topdir/.Trash-<uid>, made when missing. Memory file
// systems (tmpfs, ramfs) get none: what is kept there is gone at the next
// start, and a shared /tmp is no place for a user's trash.
bool volume_trash(int dirfd, dev_t dev, TrashDir& t) {
    const long long type = fs_type(dirfd);
    if (type < 0 || type == TMPFS_MAGIC || type == RAMFS_MAGIC) return false;
    Fd top(open_at(dirfd, ".", O_PATH | O_DIRECTORY));
    for (int depth = 0; top.ok() && depth < 4096; ++depth) {
        struct ::stat self, up;
        if (stat_fd(top.get(), self) < 0 || stat_parent(top.get(), up) < 0) return false;
        if (up.st_dev != dev || same_file(self, up)) break;
        top = Fd(open_at(top.get(), "..", O_PATH | O_DIRECTORY));
    }
    if (!top.ok()) return false;
    t.top = dir_path(top.get());
    if (t.top.empty()) return false;
    const std::string uid = std::to_string(credentials().uid);

    struct ::stat st;
    if (stat_at(top.get(), ".Trash", st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        Fd shared(open_at(top.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
        Fd mine = shared.ok() ? open_sub(shared.get(), uid) : Fd{};
        if (mine.ok() && own_dir(mine.get()) && open_parts(mine.get(), t)) {
            note_trash(shared.get());
            note_trash(mine.get());
            return true;
        }
    }
    Fd mine = open_sub(top.get(), ".Trash-" + uid);
    if (!mine.ok() || !own_dir(mine.get()) || !open_parts(mine.get(), t)) return false;
    note_trash(mine.get());
    return true;
}

// The trash of a volume as it was last found: used again while its files/
// and info/ are still what its paths lead to (two stats instead of the walk
// up to the volume's top and the opening of every step again, which costs a
// round trip each on a network file system). Held open only for the volume
// of a drive's own directory, which the drive holds open anyway: a
// descriptor on a file system mounted inside a drive would keep it busy.
struct VolumeCache {
    dev_t dev = 0;
    std::string files_path, info_path;
    struct ::stat files_st{}, info_st{};
    TrashDir parts;
};

VolumeCache& volume_cache() {
    static VolumeCache v;
    return v;
}

// A path as a record holds it: bytes other than letters, digits, '/' and
// - _ . ~ ! $ & ' ( ) * + , ; = : @ escaped as %XX.
std::string escape_path(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    static constexpr std::string_view keep = "-_.~!$&'()*+,;=:@/";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            keep.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Writes the whole record and makes it durable before the file moves: its
// room on the disk is reserved first (a full disk refuses it before anything
// is written), the write is checked, then fsync and close are checked. So
// neither a full disk nor a power cut leaves a moved file behind a cut or
// empty record.
bool write_record(Fd fd, const std::string& text) {
    const int reserved = reserve(fd.get(), static_cast<long long>(text.size()));
    if (reserved < 0 && reserved != -EOPNOTSUPP) return false;
    if (write(fd.get(), text.data(), text.size()) != static_cast<long long>(text.size()))
        return false;
    return sync_close(std::move(fd)) == 0;
}

}  // namespace

bool is_home_trash(const struct ::stat& st) {
    struct ::stat t;
    const std::string& p = home_trash_path();
    if (p.empty() || stat_path(p, t, true) < 0) return false;
    return same_file(st, t);
}

void refresh_known_trashes() {
    KnownTrashes& k = known();
    struct ::stat st;
    const std::string& p = home_trash_path();
    k.home = !p.empty() && stat_path(p, st, true) == 0 && S_ISDIR(st.st_mode);
    if (k.home) {
        k.home_dev = st.st_dev;
        k.home_ino = st.st_ino;
    }
}

bool known_trash_ino(uint64_t ino) {
    const KnownTrashes& k = known();
    if (k.home && static_cast<uint64_t>(k.home_ino) == ino) return true;
    for (const auto& v : k.volumes)
        if (static_cast<uint64_t>(v.ino) == ino) return true;
    return false;
}

bool is_known_trash(const struct ::stat& st) {
    KnownTrashes& k = known();
    if (k.home && k.home_dev == st.st_dev && k.home_ino == st.st_ino) {
        // Still the home trash? It may have been removed since it was looked
        // at, and its inode number given to another directory.
        struct ::stat now;
        const std::string& p = home_trash_path();
        if (!p.empty() && stat_path(p, now, true) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            return true;
        k.home = false;
    }
    for (auto it = k.volumes.begin(); it != k.volumes.end(); ++it) {
        if (it->dev != st.st_dev || it->ino != st.st_ino) continue;
        // Still the trash where it was found? Otherwise the identity is
        // stale (that volume went, and this one reuses its numbers).
        struct ::stat now;
        if (stat_path(it->path, now) == 0 && now.st_dev == it->dev && now.st_ino == it->ino) return true;
        k.volumes.erase(it);
        return false;
    }
    return false;
}

bool is_trash_entry(int dirfd, const std::string& name, bool drive_root) {
    if (volume_trash_name(name)) return drive_root || fs_top(dirfd);
    if (name == "Trash") {
        struct ::stat st;
        return stat_at(dirfd, name, st, true) == 0 && is_home_trash(st);
    }
    return false;
}

bool within_trash(const std::string& host_dir) {
    const std::string dir = real_path(host_dir);
    if (dir.empty()) return false;
    if (under(dir, home_trash_real())) return true;
    for (std::size_t at = 0; at < dir.size();) {
        const std::size_t next = dir.find('/', at + 1);
        const std::string comp = dir.substr(at + 1, next == std::string::npos ? std::string::npos
                                                                              : next - at - 1);
        if (volume_trash_name(comp)) return true;
        if (next == std::string::npos) break;
        at = next;
    }
    return false;
}

bool reached_trash(int rootfd, int fd) {
    const std::string path = fd_path(fd), root = fd_path(rootfd);
    if (path.empty() || root.empty()) return false;
    if (under(path, home_trash_real())) return true;
    if (!under(path, root) || path == root) return false;
    // Below the root: a .Trash or .Trash-<n> in the drive's root directory,
    // or at the top of a file system inside the drive.
    const std::string rel = root == "/" ? path.substr(1) : path.substr(root.size() + 1);
    for (std::size_t at = 0; at <= rel.size();) {
        std::size_t end = rel.find('/', at);
        if (end == std::string::npos) end = rel.size();
        if (volume_trash_name(std::string_view(rel).substr(at, end - at))) {
            if (at == 0) return true;
            Fd parent(open_beneath(rootfd, rel.substr(0, at - 1), O_PATH | O_DIRECTORY));
            if (parent.ok() && fs_top(parent.get())) return true;
        }
        at = end + 1;
    }
    return false;
}

int trash_at(int dirfd, const std::string& name, const struct ::stat* lstat, dev_t root_dev) {
    if (!plain_name(name)) return -EINVAL;
    struct ::stat st;
    if (lstat) st = *lstat;
    else if (int rc = stat_at(dirfd, name, st); rc < 0) return rc;

    // The record names where the file was: the directory's path as the
    // kernel gives it, checked to lead to that very directory.
    const std::string dir = dir_path(dirfd);
    if (dir.empty()) return kNoTrash;
    const std::string path = dir == "/" ? "/" + name : dir + "/" + name;

    TrashDir volume;
    const int home = home_trash(st.st_dev);
    if (home < 0) return kNoTrash;
    const TrashDir* found = home == 1 ? &home_cache().parts : nullptr;
    if (!found) {
        VolumeCache& vc = volume_cache();
        struct ::stat a, b;
        if (vc.parts.files.ok() && vc.dev == st.st_dev && still(vc.files_st, stat_path(vc.files_path, a), a) &&
            still(vc.info_st, stat_path(vc.info_path, b), b)) {
            found = &vc.parts;
        } else {
            if (vc.parts.files.ok()) vc = VolumeCache{};
            if (!volume_trash(dirfd, st.st_dev, volume)) return kNoTrash;
            found = &volume;
            if (st.st_dev == root_dev) {
                VolumeCache fresh;
                fresh.dev = st.st_dev;
                fresh.files_path = dir_path(volume.files.get());
                fresh.info_path = dir_path(volume.info.get());
                if (!fresh.files_path.empty() && !fresh.info_path.empty() &&
                    stat_fd(volume.files.get(), fresh.files_st) == 0 && stat_fd(volume.info.get(), fresh.info_st) == 0) {
                    fresh.parts = std::move(volume);
                    vc = std::move(fresh);
                    found = &vc.parts;
                }
            }
        }
    }
    const TrashDir& t = *found;
    std::string recorded = path;
    if (!t.top.empty() && under(path, t.top) && path != t.top)
        recorded = t.top == "/" ? path.substr(1) : path.substr(t.top.size() + 1);

    char when[32];
    const std::time_t now = static_cast<std::time_t>(now_ns() / 1000000000LL);
    struct tm tm;
    if (!local_time(now, tm) || !std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm))
        return kNoTrash;
    const std::string record =
        "[Trash Info]\nPath=" + escape_path(recorded) + "\nDeletionDate=" + when + "\n";

    // The record comes first, under a name no other record has (O_EXCL);
    // the file follows under the same name, renamed from the directory the
    // lookup found (never by path), and never over another file. When either
    // step fails the record goes again and the file stays where it was.
    const std::string base = name.size() > 200 ? name.substr(0, 200) : name;
    for (unsigned n = 1; n < 10000; ++n) {
        const std::string cand = n == 1 ? base : base + "." + std::to_string(n);
        const std::string rec = cand + ".trashinfo";
        Fd fd(open_at(t.info.get(), rec, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
        if (!fd.ok()) {
            if (fd.get() == -EEXIST) continue;
            return kNoTrash;
        }
        // The record and its name in info/ are on the disk before the file
        // moves, and the move is on the disk before the erase is done: after
        // a power cut a file in the trash has its record, and at worst a
        // record is left whose file never moved.
        if (!write_record(std::move(fd), record) || sync_dir(t.info.get()) < 0) {
            remove_name(t.info.get(), rec, false);
            return kNoTrash;
        }
        int rc = move_to_reserved(dirfd, name, t.files.get(), cand);
        if (rc == 0) {
            sync_dir(t.files.get());
            return 0;
        }
        remove_name(t.info.get(), rec, false);
        if (rc == -EEXIST) continue;
        // The file's own directory refusing the move (not writable, read
        // only, immutable) is a refusal by access like any other; the move
        // failing for the trash's sake (across mounts, say) is the want of a
        // trash.
        if (rc == -ENOENT || rc == -EACCES || rc == -EPERM || rc == -EROFS || rc == -EBUSY) return rc;
        return kNoTrash;
    }
    return kNoTrash;
}

}  // namespace pc::dos::host
