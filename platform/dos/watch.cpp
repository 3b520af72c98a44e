// SPDX-License-Identifier: MIT
// The directory list's watch: the directories of the list are watched with
// inotify, so that the program learns at its next loop top, without reading
// the host itself, that a directory was made, removed or renamed there.
#include <sys/inotify.h>

#include <set>

#include "dos/machine.h"
#include "pc/dos.h"

namespace pc::dos {

// Its watches are held in the machine's hub; those still held at the end go
// with the hub.
struct Machine::Watch {
    // Watch number -> the directory, held open only when it lies on the
    // drive's own file system: a descriptor on a file system mounted inside
    // the drive would keep it busy (a watch does not).
    std::map<int, host::Fd> dirs;
    std::set<std::pair<int, std::string>> listed;  // (parent's watch, host name) of each listed entry
};

void Machine::watch_dirs(const std::vector<std::string>& dos_paths) {
    // The new list is watched before the old one lets go, so that the
    // directories of both keep their watch; and it forgets what the old
    // one saw.
    auto old = std::move(watch_);
    hub_.forget(WatchHub::kList);
    watch_ = std::make_shared<Watch>();
    // Without inotify there is no watch: the list is built as before, on
    // the program's changes.
    auto add = [&](host::Fd dir, uint64_t root_dev) {
        int wd = hub_.add(dir.get());
        if (wd < 0) return wd;
        struct ::stat st;
        if (host::stat_fd(dir.get(), st) < 0 || static_cast<uint64_t>(st.st_dev) != root_dev) dir.reset();
        if (!watch_->dirs.count(wd)) watch_->dirs.emplace(wd, std::move(dir));
        else hub_.release(wd);  // one user for each watch of the list
        return wd;
    };
    for (const auto& path : dos_paths) {
        auto d = open_dir(path, false);
        if (!d) continue;  // gone already: its parent's watch has seen that
        if (!d->name.empty()) {
            // The entry may be a link to a directory: its removal then comes
            // as that of a file, and is known by its name. The directory
            // holding it is one of the list (listed before it) whose watch
            // is held already; else it is opened and watched here.
            int parent = hub_.watch_of(d->parent_id);
            if (parent < 0 || !watch_->dirs.count(parent)) {
                if (!d->parent.ok()) d = open_dir(path, true);
                if (!d) continue;
                parent = add(std::move(d->parent), d->root_dev);
            }
            if (parent >= 0) watch_->listed.emplace(parent, d->name);
        }
        add(std::move(d->dir), d->root_dev);
    }
    if (old)
        for (auto& [wd, dir] : old->dirs) hub_.release(wd);
}

bool Machine::dirs_changed() {
    if (!watch_ || watch_->dirs.empty()) return false;
    std::vector<host::WatchEvent> events;
    hub_.take(WatchHub::kList, events);
    bool changed = false;
    for (const auto& e : events) {
        if (e.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) changed = true;
        // A file system under a listed directory went (unmounted): what is
        // there now is the directory underneath.
        if ((e.mask & (IN_UNMOUNT | IN_IGNORED)) && watch_->dirs.count(e.wd)) changed = true;
        if (e.name.empty() || e.name[0] == '.') continue;  // hidden names are never listed
        if (e.mask & IN_ISDIR) {
            changed = true;
        } else if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
            if (watch_->listed.count({e.wd, e.name})) changed = true;
        } else if (e.mask & (IN_CREATE | IN_MOVED_TO)) {
            // A new link may lead to a directory; a new file changes nothing.
            // Where the directory is not held open (on another mount), any
            // new name may be one.
            auto d = watch_->dirs.find(e.wd);
            struct ::stat st;
            if (d != watch_->dirs.end() &&
                (!d->second.ok() || (host::stat_at(d->second.get(), e.name, st) == 0 && S_ISLNK(st.st_mode))))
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
