// SPDX-License-Identifier: MIT
// The directory list's watch: the directories of the list are watched with
// inotify, so that the program learns at its next loop top, without reading
// the host itself, that a directory was made, removed or renamed there.
#include <sys/inotify.h>

#include <set>
#include <utility>

#include "dos/machine.h"
#include "pc/dos.h"

namespace pc::dos {

// Its watches are uses of the watches of the machine's directory tree.
struct Machine::Watch {
    std::set<DirTree::Node*> dirs;                          // each holds one use of its node's watch
    std::set<std::pair<DirTree::Node*, std::string>> listed;  // (parent, host name) of each listed entry
    bool missed = false;  // a change the events handed over before the watch no longer tell
};

void Machine::watch_dirs(const std::vector<std::string>& dos_paths) {
    // The new list is watched before the old one lets go, so that the
    // directories of both keep their watch; and it forgets what the old
    // one saw.
    auto old = std::move(watch_);
    tree_.list_forget();
    watch_ = std::make_shared<Watch>();
    // Without inotify there is no watch: the list is built as before, on
    // the program's changes.
    auto add = [&](DirTree::Node& n, int fd) {
        if (watch_->dirs.count(&n)) return true;
        if (!tree_.list_watch(n, fd)) return false;
        watch_->dirs.insert(&n);
        return true;
    };
    batch_ = true;
    batch_root_ = {};
    for (const auto& path : dos_paths) {
        auto d = open_dir(path);
        if (!d) continue;  // gone already: its parent's watch has seen that
        // The entry may be a link to a directory: its removal then comes as
        // that of a file, and is known by its name in the directory holding
        // it (one of the list, listed before it, or watched here).
        if (d->parent && (watch_->dirs.count(d->parent) || add(*d->parent, d->parent_fd->get())))
            watch_->listed.emplace(d->parent, d->name);
        add(*d->dir, d->fd->get());
    }
    batch_ = false;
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
        const bool ours = e.node && watch_->dirs.count(e.node);
        // A file system under a listed directory went (unmounted): what is
        // there now is the directory underneath.
        if ((e.mask & (IN_UNMOUNT | IN_IGNORED)) && ours) changed = true;
        if (e.name.empty() || e.name[0] == '.') continue;  // hidden names are never listed
        if (e.mask & IN_ISDIR) {
            changed = true;
        } else if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
            if (watch_->listed.count({e.node, e.name})) changed = true;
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
