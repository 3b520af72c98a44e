#include "dos/trash.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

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
bool volume_trash_name(const std::string& n) {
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

// Where GIO keeps the home trash: $XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash (GLib reads the variables once per process, as GIO
// does, so both always agree).
std::string home_trash_path() { return std::string(g_get_user_data_dir()) + "/Trash"; }

}  // namespace

bool is_home_trash(const struct ::stat& st) {
    struct ::stat t;
    if (::stat(home_trash_path().c_str(), &t) < 0) return false;
    return same_file(st, t);
}

bool is_trash_entry(int dirfd, const std::string& name, bool drive_root) {
    if (volume_trash_name(name)) return drive_root || fs_top(dirfd);
    if (name == "Trash") {
        struct ::stat st;
        return ::fstatat(dirfd, name.c_str(), &st, 0) == 0 && is_home_trash(st);
    }
    return false;
}

bool within_trash(const std::string& host_dir) {
    char* r = ::realpath(host_dir.c_str(), nullptr);
    if (!r) return false;
    const std::string dir = r;
    std::free(r);
    if (char* t = ::realpath(home_trash_path().c_str(), nullptr)) {
        const std::string trash = t;
        std::free(t);
        if (dir == trash || (dir.size() > trash.size() && dir.compare(0, trash.size(), trash) == 0 &&
                             dir[trash.size()] == '/'))
            return true;
    }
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

int trash_at(int dirfd, const std::string& name) {
    if (!plain_name(name)) return -EINVAL;
    struct ::stat before;
    if (int rc = stat_at(dirfd, name, before); rc < 0) return rc;

    // GIO works on paths. The path handed on is the one the kernel gives
    // for the confined directory, checked to lead to that directory with no
    // symlink on the way, and to name the very file the DOS lookup found.
    std::string dir = dir_path(dirfd);
    if (dir.empty()) return -EACCES;
    std::string path = dir == "/" ? "/" + name : dir + "/" + name;
    struct ::stat check;
    if (stat_path(path, check) < 0 || !same_file(check, before)) return -EACCES;

    // The local file system directly: no GIO modules, no session bus.
    GFile* file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
    GError* err = nullptr;
    bool moved = g_file_trash(file, nullptr, &err);
    g_object_unref(file);
    int result = 0;
    if (!moved)
        result = err && g_error_matches(err, G_IO_ERROR, G_IO_ERROR_NOT_FOUND) ? -ENOENT : -EACCES;
    if (err) g_error_free(err);
    if (result < 0) return result;

    // The file the lookup found must have left its directory. Should a link
    // have been swapped onto the path between the check and the move, what
    // went to the trash is another file of this user's (which the trash can
    // give back), and this one is reported as not erased.
    struct ::stat after;
    if (stat_at(dirfd, name, after) == 0 && same_file(after, before)) return -EACCES;
    return 0;
}

}  // namespace pc::dos::host
