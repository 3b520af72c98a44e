// The directory list's watch: the directories of the list are watched with
// inotify, so that the program learns at its next loop top, without reading
// the host itself, that a directory was made, removed or renamed there.
#include <sys/inotify.h>

#include <set>

#include "dos/machine.h"
#include "pc/dos.h"

namespace pc::dos {

struct Machine::Watch {
    host::Fd fd;                                // the inotify descriptor
    std::map<int, host::Fd> dirs;               // watch number -> the directory
    std::set<std::pair<int, std::string>> listed;  // (parent's watch, host name) of each listed entry
};

void Machine::watch_dirs(const std::vector<std::string>& dos_paths) {
    watch_ = std::make_shared<Watch>();
    watch_->fd = host::Fd(host::watch_open());
    if (!watch_->fd.ok()) return;  // no watch: the list is built as before, on the program's changes
    auto add = [&](host::Fd dir) {
        int wd = host::watch_add(watch_->fd.get(), dir.get());
        if (wd >= 0 && !watch_->dirs.count(wd)) watch_->dirs.emplace(wd, std::move(dir));
        return wd;
    };
    for (const auto& path : dos_paths) {
        auto d = open_dir(path);
        if (!d) continue;  // gone already: its parent's watch has seen that
        if (d->parent.ok()) {
            // The entry may be a link to a directory: its removal then comes
            // as that of a file, and is known by its name.
            int parent = add(std::move(d->parent));
            if (parent >= 0) watch_->listed.emplace(parent, d->name);
        }
        add(std::move(d->dir));
    }
}

bool Machine::dirs_changed() {
    if (!watch_ || !watch_->fd.ok()) return false;
    std::vector<host::WatchEvent> events;
    host::watch_read(watch_->fd.get(), events);
    bool changed = false;
    for (const auto& e : events) {
        if (e.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) changed = true;
        if (e.name.empty() || e.name[0] == '.') continue;  // hidden names are never listed
        if (e.mask & IN_ISDIR) {
            changed = true;
        } else if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
            if (watch_->listed.count({e.wd, e.name})) changed = true;
        } else if (e.mask & (IN_CREATE | IN_MOVED_TO)) {
            // A new link may lead to a directory; a new file changes nothing.
            auto d = watch_->dirs.find(e.wd);
            struct ::stat st;
            if (d != watch_->dirs.end() && host::stat_at(d->second.get(), e.name, st) == 0 &&
                S_ISLNK(st.st_mode))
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
