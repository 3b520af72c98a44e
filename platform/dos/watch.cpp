// SPDX-License-Identifier: MIT
// The directory list's watch: the directories of the list are watched with
// inotify, so that the program learns at its next loop top, without reading
// the host itself, that a directory was made, removed or renamed there.
#include <sys/inotify.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "dos/machine.h"
#include "pc/dos.h"

namespace pc::dos {

// Its watches are uses of the watches of the machine's directory tree.
struct Machine::Watch {
    uint64_t mark = 0;                 // in the list_mark of each node it holds
    std::vector<DirTree::Node*> dirs;  // each holds one use of its node's watch
    // (parent, host name) of each listed entry, sorted once the list is watched.
    std::vector<std::pair<DirTree::Node*, std::string>> listed;
    bool missed = false;  // a change the events handed over before the watch no longer tell
    bool holds(const DirTree::Node* n) const { return n && n->list_mark == mark; }
    // By parent, then name.
    static bool before(const DirTree::Node* a, std::string_view an, const DirTree::Node* b, std::string_view bn) {
        return a != b ? std::less<const DirTree::Node*>()(a, b) : an < bn;
    }
    bool lists(DirTree::Node* parent, std::string_view name) const {
        auto at = std::lower_bound(listed.begin(), listed.end(), name, [&](const auto& e, std::string_view n) {
            return before(e.first, e.second, parent, n);
        });
        return at != listed.end() && at->first == parent && at->second == name;
    }
};

namespace {

// What follows the directory `up` in `path` when `path` lies below it (both
// DOS paths as the list writes them: "C:\", "C:\WORK", "C:\WORK\OLD"):
// "OLD" for C:\WORK\OLD below C:\WORK.
std::optional<std::string_view> below(std::string_view up, std::string_view path) {
    if (path.size() <= up.size() || path.compare(0, up.size(), up) != 0) return std::nullopt;
    std::string_view rest = path.substr(up.size());
    if (up.back() != '\\') {
        if (rest.front() != '\\') return std::nullopt;
        rest.remove_prefix(1);
    }
    if (rest.empty()) return std::nullopt;
    return rest;
}

bool is_root_path(std::string_view path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

}  // namespace

void Machine::watch_dirs(const std::vector<std::string>& dos_paths) {
    // The new list is watched before the old one lets go, so that the
    // directories of both keep their watch; and it forgets what the old
    // one saw.
    auto old = std::move(watch_);
    tree_.list_forget();
    watch_ = std::make_shared<Watch>();
    watch_->mark = ++watch_marks_;
    watch_->dirs.reserve(dos_paths.size());
    watch_->listed.reserve(dos_paths.size());
    // Without inotify there is no watch: the list is built as before, on
    // the program's changes.
    auto add = [&](DirTree::Node& n, int fd) {
        if (watch_->holds(&n)) return true;
        if (!tree_.list_watch(n, fd)) return false;
        n.list_mark = watch_->mark;
        watch_->dirs.push_back(&n);
        return true;
    };
    // The list holds each directory after the one above it: a directory
    // whose parent was the last one met on the way down is then one step
    // from it, by a name already as DOS shows it. Any other path is looked
    // up whole.
    struct Down {
        std::string_view path;
        OpenDir d;
        std::string rel;  // host path below the drive's root
        int root = -1;
        uint64_t root_dev = 0;
    };
    std::vector<Down> down;
    batch_ = true;
    batch_root_ = {};
    for (const auto& path : dos_paths) {
        while (!down.empty() && !below(down.back().path, path)) down.pop_back();
        std::optional<OpenDir> d;
        std::string rel;
        bool known_rel = false;
        std::optional<std::string_view> leaf = down.empty() ? std::nullopt : below(down.back().path, path);
        if (leaf && leaf->find_first_of("\\/") != std::string_view::npos) leaf.reset();  // not right below
        const auto cut = leaf ? cut_83(*leaf, false) : std::nullopt;
        if (leaf && cut && *cut == *leaf && *cut != "." && *cut != "..") {
            const Down& up = down.back();
            auto l = tree_.listing(*up.d.dir, up.root, up.d.fd->get(), up.rel, true);
            if (const Listing::Name* n = l->find(*cut))
                d = open_below(*up.d.dir, up.d.fd, up.root, up.rel, up.root_dev, *l, *n);
            if (d) {
                rel = join_rel(up.rel, d->name);
                known_rel = true;
            }
        } else {
            d = open_dir(path);
            known_rel = d && is_root_path(path);
        }
        if (!d) continue;  // gone already: its parent's watch has seen that
        // The entry may be a link to a directory: its removal then comes as
        // that of a file, and is known by its name in the directory holding
        // it (one of the list, listed before it, or watched here).
        if (d->parent && add(*d->parent, d->parent_fd->get())) watch_->listed.emplace_back(d->parent, d->name);
        add(*d->dir, d->fd->get());
        if (known_rel) {
            const int root = down.empty() ? d->fd->get() : down.back().root;
            const uint64_t root_dev = down.empty() ? d->dir->dev : down.back().root_dev;
            down.push_back({path, std::move(*d), std::move(rel), root, root_dev});
        }
    }
    batch_ = false;
    std::sort(watch_->listed.begin(), watch_->listed.end(),
              [](const auto& a, const auto& b) { return Watch::before(a.first, a.second, b.first, b.second); });
    // A directory made, removed or moved in a directory of the list after
    // the scan searched it, while the scan went on elsewhere: the list lacks
    // that change, whose event went with the ones forgotten above.
    for (DirTree::Node* n : watch_->dirs)
        if (tree_.moved_since_search(*n)) watch_->missed = true;
    tree_.handed_over();
    if (old)
        for (DirTree::Node* n : old->dirs) tree_.list_release(*n);
}

bool Machine::dirs_changed() {
    if (!watch_ || watch_->dirs.empty()) return false;
    bool changed = std::exchange(watch_->missed, false);
    for (const auto& e : tree_.list_events()) {
        if (e.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) changed = true;
        const bool ours = watch_->holds(e.node);
        // A file system under a listed directory went (unmounted): what is
        // there now is the directory underneath.
        if ((e.mask & (IN_UNMOUNT | IN_IGNORED)) && ours) changed = true;
        if (e.name.empty() || e.name[0] == '.') continue;  // hidden names are never listed
        if (e.mask & IN_ISDIR) {
            changed = true;
        } else if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
            if (watch_->lists(e.node, e.name)) changed = true;
        } else if ((e.mask & (IN_CREATE | IN_MOVED_TO)) && ours) {
            // A new link may lead to a directory; a new file changes nothing.
            // Where the directory is not held open (on another mount), any
            // new name may be one.
            struct ::stat st;
            if (!e.node->fd || (host::stat_at(e.node->fd->get(), e.name, st) == 0 && S_ISLNK(st.st_mode)))
                changed = true;
        }
    }
    return changed;
}

}  // namespace pc::dos

namespace pc {

void _dos_watchdirs(const char* const* paths, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        if (paths[i]) list.emplace_back(paths[i]);
    dos::machine().watch_dirs(list);
}

int _dos_dirschanged() { return dos::machine().dirs_changed() ? 1 : 0; }

}  // namespace pc
