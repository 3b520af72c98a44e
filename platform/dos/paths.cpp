// SPDX-License-Identifier: MIT
// Path resolution of the machine: Machine::resolve and what is built on it.
#include "dos/paths.h"

#include <dirent.h>
#include <fcntl.h>

#include "dos/machine.h"
#include "dos/trash.h"

namespace pc::dos {

std::optional<int> drive_prefix(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return std::nullopt;
    char c = path[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

namespace {

// A typed component that DOS cuts to 8.3 (LONGNAMEX.TXT to LONGNAME.TXT)
// while the directory holds a host entry of exactly the typed name: the
// user means that entry (it shows under a generated name), and the cut name
// would reach a different file, or make one beside it. Such a name is
// refused rather than followed to the wrong file.
bool cut_misses_typed(const Listing& l, const std::string& typed, const std::string& cut,
                      const Listing::Name* hit) {
    const std::string typed_up = upper_437(typed);
    if (typed_up == cut) return false;  // taken as typed
    for (const auto& n : l.names)
        if (fold(n.host) == typed_up) return hit == nullptr || n.host != hit->host;
    return false;
}

// Whether a component was taken as typed (or not typed at all): only a cut
// one is checked against every entry's host name (cut_misses_typed), which
// needs a complete listing.
bool as_typed(const std::string& typed, const std::string& cut) {
    return typed.empty() || upper_437(typed) == cut;
}

}  // namespace

Result<Where> Machine::resolve(const std::string& path, bool pattern, bool dir_op, Want want) {
    if (path.empty() || path.size() > kMaxPath) return fail<Where>(Err::PathNotFound);
    Where w;
    std::size_t pos = 0;
    w.drive = cur_drive_;
    if (const auto d = drive_prefix(path)) {
        if (*d < 0) return fail<Where>(Err::InvalidDrive);
        w.drive = *d;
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
    for (std::size_t i = 0; i < typed.size(); ++i) {
        bool last = i + 1 == typed.size();
        auto cut = cut_83(typed[i], pattern && last);
        if (!cut) return fail<Where>(last && !dir_op ? Err::FileNotFound : Err::PathNotFound);
        if (*cut == ".") continue;
        if (*cut == "..") {
            if (!comps.empty()) {  // never above the root
                comps.pop_back();
                typed_of.pop_back();
            }
            continue;
        }
        comps.push_back(*cut);
        typed_of.push_back(typed[i]);
    }
    std::string typed_leaf;
    if (!comps.empty()) {
        w.leaf = comps.back();
        typed_leaf = typed_of.back();
        comps.pop_back();
        typed_of.pop_back();
    }

    struct ::stat root_st;
    w.root = root_fd(w.drive, &root_st);
    if (w.root < 0) return fail<Where>(Err::NotReady);
    w.root_dev = static_cast<uint64_t>(root_st.st_dev);
    names_.refresh();
    const bool dirs_only = want != Want::everything;
    const bool leaf_plain = pattern || as_typed(typed_leaf, w.leaf);
    // Whether the listing of the directory at depth `i` may hold its
    // directories alone: a step of the path is a directory, and so is the
    // leaf of a lookup that wants directories.
    auto dirs_at = [&](std::size_t i) {
        return i < comps.size() ? as_typed(typed_of[i], comps[i]) : dirs_only && leaf_plain;
    };

    // The walk from the drive root (the machine's own descriptor) down to the
    // directory holding the leaf, each step by the listing of the directory
    // before it. From an open directory reached without links, a sub
    // directory the cache holds open is taken once a stat of its name finds
    // that very directory there. Otherwise a directory the watches vouch for
    // is passed through without being opened (`skip`), the directory holding
    // the leaf opened at the end by its whole path; should that path not lead
    // to the directory listed, the walk is taken again opening every step.
    // False with `err` set when it fails.
    Err err = Err::None;
    // A directory that cannot be opened or read because its file system lost
    // its server or daemon: the drive is not ready (not a missing path).
    auto lost = [&](int rc) {
        if (rc >= 0 || from_errno(-rc) != Err::NotReady) return false;
        err = Err::NotReady;
        return true;
    };
    auto walk = [&](bool skip) {
        w.dir.reset();
        w.rel.clear();
        w.comps.clear();
        w.dir_st = root_st;
        int cur = w.root;  // the directory reached, -1 while it is not open
        bool no_links = true;  // the path to it went through no link
        auto l = names_.listing(w.root, w.root, w.rel, &root_st, dirs_at(0));
        if (lost(l->error)) return false;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            const std::string& c = comps[i];
            const auto* n = l->find(c);
            if (!as_typed(typed_of[i], c) && cut_misses_typed(*l, typed_of[i], c, n)) {
                err = Err::PathNotFound;
                return false;
            }
            if (!n) {
                err = Err::PathNotFound;
                return false;
            }
            std::string rel = join_rel(w.rel, n->host);
            std::shared_ptr<const Listing> next;
            if (cur >= 0 && no_links && n->type == DT_DIR) {
                if (auto held = names_.held_dir(*l, cur, n->host, w.dir_st)) {
                    next = names_.listing(w.root, held->get(), rel, &w.dir_st, dirs_at(i + 1));
                    w.dir = DirFd(std::move(held));
                    cur = w.dir.get();
                }
            }
            if (!next && skip && n->type == DT_DIR) {
                next = names_.known_child(*l, n->host, dirs_at(i + 1));
                if (next) {
                    w.dir.reset();
                    cur = -1;
                }
            }
            if (!next) {
                // A trash is never entered through a link (a link to one is
                // not listed; this also holds for one made after the listing
                // was read). A path without links needs no check.
                host::Fd d(host::open_beneath_no_links(w.root, rel, O_RDONLY | O_DIRECTORY));
                no_links = d.ok();
                if (!no_links) {
                    if (lost(d.get())) return false;
                    if (cur < 0) return false;  // taken again, opening every step
                    struct ::stat ls;
                    if (const int rc = host::stat_at(cur, n->host, ls); rc < 0) {
                        if (!lost(rc)) err = Err::PathNotFound;
                        return false;
                    }
                    d = host::Fd(host::open_beneath(w.root, rel, O_RDONLY | O_DIRECTORY));
                    if (!d.ok() || (S_ISLNK(ls.st_mode) && host::reached_trash(w.root, d.get()))) {
                        if (!lost(d.get())) err = Err::PathNotFound;
                        return false;
                    }
                }
                bool stated = false;
                if (no_links && n->type == DT_DIR) {
                    // Held open for the lookups to come (the stat comes with it).
                    w.dir = DirFd(names_.hold_dir(*l, n->host, std::move(d), w.dir_st, stated,
                                                  static_cast<uint64_t>(root_st.st_dev)));
                    if (stated) names_.note_child(*l, n->host, w.dir_st);
                } else {
                    stated = host::stat_fd(d.get(), w.dir_st) == 0;
                    w.dir = DirFd(std::move(d));
                }
                cur = w.dir.get();
                next = names_.listing(w.root, cur, rel, stated ? &w.dir_st : nullptr, dirs_at(i + 1));
            }
            if (lost(next->error)) return false;
            l = std::move(next);
            w.rel = std::move(rel);
            w.comps.push_back(c);
        }
        w.list = std::move(l);
        if (cur < 0 && want != Want::dir_by_name) {
            host::Fd d(host::open_beneath_no_links(w.root, w.rel, O_RDONLY | O_DIRECTORY));
            if (!d.ok() || host::stat_fd(d.get(), w.dir_st) < 0 ||
                static_cast<uint64_t>(w.dir_st.st_dev) != w.list->dev ||
                static_cast<uint64_t>(w.dir_st.st_ino) != w.list->ino)
                return false;  // taken again, opening every step
            w.dir = DirFd(std::move(d));
        }
        return true;
    };
    if (!walk(true)) {
        if (err != Err::None) return fail<Where>(err);
        if (!walk(false)) return fail<Where>(err == Err::None ? Err::PathNotFound : err);
    }
    if (comps.empty() && want != Want::dir_by_name) {
        w.dir = DirFd::root(w.root);
    }
    if (!w.leaf.empty() && !pattern) {
        w.entry = w.list->find(w.leaf);
        if (!leaf_plain && cut_misses_typed(*w.list, typed_leaf, w.leaf, w.entry))
            return fail<Where>(dir_op ? Err::PathNotFound : Err::AccessDenied);
    }
    // The caller of a lookup for directories opens the leaf as one itself,
    // which finds it gone.
    if (w.entry && !dirs_only && host::stat_at(w.dir.get(), w.entry->host, w.entry_st) < 0)
        w.entry = nullptr;  // gone
    return {std::move(w)};
}

std::optional<Machine::OpenDir> Machine::open_dir(const std::string& path, bool with_parent) {
    auto r = resolve(path, false, true, with_parent ? Want::directories : Want::dir_by_name);
    if (!r.ok()) return std::nullopt;
    Where& w = r.value;
    OpenDir d;
    d.root_dev = w.root_dev;
    if (w.leaf.empty()) {
        d.dir = w.dir.ok() ? std::move(w.dir).owned() : host::Fd(host::dup_fd(w.root));
        if (!d.dir.ok()) return std::nullopt;
        return d;
    }
    if (!w.entry) return std::nullopt;
    d.dir = host::Fd(host::open_beneath(w.root, join_rel(w.rel, w.entry->host), O_RDONLY | O_DIRECTORY));
    if (!d.dir.ok()) return std::nullopt;
    if (with_parent) {
        d.parent = std::move(w.dir).owned();
        if (!d.parent.ok()) return std::nullopt;
    }
    d.name = w.entry->host;
    d.parent_id = {w.list->dev, w.list->ino};
    return d;
}

std::optional<std::vector<std::string>> Machine::dos_comps(int drive,
                                                           const std::vector<std::string>& host_comps) {
    const int root = root_fd(drive);
    if (root < 0) return std::nullopt;
    std::vector<std::string> comps;
    std::string rel;
    names_.refresh();
    for (const auto& comp : host_comps) {
        host::Fd dir(host::open_beneath(root, rel, O_RDONLY | O_DIRECTORY));
        if (!dir.ok()) return std::nullopt;
        auto l = names_.listing(root, dir.get(), rel);
        const Listing::Name* n = l->find_host(comp);
        if (!n) return std::nullopt;
        comps.push_back(n->dos);
        rel = join_rel(rel, comp);
    }
    return comps;
}

}  // namespace pc::dos
