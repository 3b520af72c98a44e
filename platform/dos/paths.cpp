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
bool cut_misses_typed(const Listing& l, std::string_view typed, const std::string& cut,
                      const Listing::Name* hit) {
    const std::string typed_up = upper_437(typed);
    if (typed_up == cut) return false;  // taken as typed
    for (const auto& n : l.names)
        if (fold(l.host(n)) == typed_up) return hit == nullptr || l.host(n) != l.host(*hit);
    return false;
}

// Whether a component was taken as typed (or not typed at all): only a cut
// one is checked against every entry's host name (cut_misses_typed), which
// needs a complete listing.
bool as_typed(std::string_view typed, std::string_view cut) {
    if (typed.empty()) return true;
    if (typed.size() != cut.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (upper_437(static_cast<unsigned char>(typed[i])) != static_cast<unsigned char>(cut[i])) return false;
    return true;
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
    std::vector<std::string_view>& typed = parts_.typed;
    typed.clear();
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
        typed.push_back(std::string_view(path).substr(pos, end - pos));
        pos = end;
    }

    const std::vector<std::string>& cwd = cwd_[w.drive];
    std::vector<std::string>& comps = parts_.comps;
    if (absolute) comps.clear();
    else comps.assign(cwd.begin(), cwd.end());
    // What was typed for each component taken from the path (empty for the
    // ones of the current directory), to tell a cut name from a typed one.
    std::vector<std::string_view>& typed_of = parts_.typed_of;
    typed_of.assign(comps.size(), std::string_view());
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
        comps.push_back(std::move(*cut));
        typed_of.push_back(typed[i]);
    }
    std::string_view typed_leaf;
    if (!comps.empty()) {
        w.leaf = comps.back();
        typed_leaf = typed_of.back();
        comps.pop_back();
        typed_of.pop_back();
    }

    // The drive's directory is still there. Its watch tells while its
    // listing is clean and held an entry: a directory is removed only once
    // empty, and each entry's going reaches the watch. Otherwise a stat of it
    // tells (its own removal reaches no watch while it is held open). The
    // lookups of one batch (the directory list's watch) take that stat, and
    // what the watches saw, once.
    DirTree::Node* root = nullptr;
    if (batch_ && batch_root_[w.drive]) {
        w.root = roots_[w.drive]->get();
        root = root_node_[w.drive];
    } else {
        tree_.refresh();
        root = root_node_[w.drive];
        if (root && tree_.vouches_alive(*root)) {
            w.root = roots_[w.drive]->get();
        } else {
            struct ::stat root_st;
            w.root = root_fd(w.drive, &root_st);
            if (w.root < 0) return fail<Where>(Err::NotReady);
            root = &tree_.root(roots_[w.drive], root_st);
            root_node_[w.drive] = root;
            w.dir_st = root_st;
        }
        if (batch_) batch_root_[w.drive] = true;
    }
    w.root_dev = root->dev;
    const bool dirs_only = want != Want::everything;
    const bool leaf_plain = pattern || as_typed(typed_leaf, w.leaf);
    // Whether the listing of the directory at depth `i` may hold its
    // directories alone: a step of the path is a directory, and so is the
    // leaf of a lookup that wants directories.
    auto dirs_at = [&](std::size_t i) {
        return i < comps.size() ? as_typed(typed_of[i], comps[i]) : dirs_only && leaf_plain;
    };
    // A directory that cannot be opened or read because its file system lost
    // its server or daemon: the drive is not ready (not a missing path).
    auto failed = [](int rc) {
        return fail<Where>(rc < 0 && from_errno(-rc) == Err::NotReady ? Err::NotReady : Err::PathNotFound);
    };

    // From the drive root down to the directory holding the leaf, one step
    // of the tree per component (DirTree::step), each found by the listing
    // of the directory before it.
    w.node = root;
    w.dir = roots_[w.drive];
    w.comps.reserve(comps.size() + 1);  // room for the leaf, which a caller may add
    auto l = tree_.listing(*w.node, w.root, w.root, w.rel, dirs_at(0));
    if (l->error && from_errno(-l->error) == Err::NotReady) return fail<Where>(Err::NotReady);
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const std::string& c = comps[i];
        const auto* n = l->find(c);
        if (!as_typed(typed_of[i], c) && cut_misses_typed(*l, typed_of[i], c, n)) return fail<Where>(Err::PathNotFound);
        if (!n) return fail<Where>(Err::PathNotFound);
        const std::string host(l->host(*n));
        auto s = tree_.step(*w.node, w.fd(), w.root, w.rel, host, l->ino_of(*n), w.root_dev);
        if (!s.node) return failed(s.err);
        w.node = s.node;
        w.dir = std::move(s.fd);
        w.dir_st = s.st;
        if (!w.rel.empty()) w.rel += '/';
        w.rel += host;
        w.comps.push_back(c);
        l = tree_.listing(*w.node, w.root, w.fd(), w.rel, dirs_at(i + 1));
        if (l->error && from_errno(-l->error) == Err::NotReady) return fail<Where>(Err::NotReady);
    }
    w.list = std::move(l);
    if (!w.leaf.empty() && !pattern) {
        w.entry = w.list->find(w.leaf);
        if (!leaf_plain && cut_misses_typed(*w.list, typed_leaf, w.leaf, w.entry))
            return fail<Where>(dir_op ? Err::PathNotFound : Err::AccessDenied);
    }
    if (w.entry) {
        w.host = w.list->host(*w.entry);
        w.dos = w.list->dos(*w.entry);
    }
    // The caller of a lookup for directories steps into the leaf itself,
    // which finds it gone.
    if (w.entry && !dirs_only && host::stat_at(w.fd(), w.host, w.entry_st) < 0)
        w.entry = nullptr;  // gone
    return {std::move(w)};
}

std::optional<Machine::OpenDir> Machine::open_dir(const std::string& path) {
    auto r = resolve(path, false, true, Want::directories);
    if (!r.ok()) return std::nullopt;
    Where& w = r.value;
    OpenDir d;
    if (w.leaf.empty()) {
        d.dir = w.node;
        d.fd = w.dir;
        return d;
    }
    if (!w.entry) return std::nullopt;
    return open_below(*w.node, w.dir, w.root, w.rel, w.root_dev, *w.list, *w.entry);
}

std::optional<Machine::OpenDir> Machine::open_below(DirTree::Node& parent,
                                                    const std::shared_ptr<const host::Fd>& parent_fd, int root,
                                                    const std::string& rel, uint64_t root_dev, const Listing& l,
                                                    const Listing::Name& n) {
    std::string host(l.host(n));
    auto s = tree_.step(parent, parent_fd ? parent_fd->get() : -1, root, rel, host, l.ino_of(n), root_dev);
    if (!s.node) return std::nullopt;
    return OpenDir{s.node, std::move(s.fd), &parent, parent_fd, std::move(host)};
}

std::optional<std::vector<std::string>> Machine::dos_comps(int drive,
                                                           const std::vector<std::string>& host_comps) {
    struct ::stat st;
    const int root = root_fd(drive, &st);
    if (root < 0) return std::nullopt;
    tree_.refresh();
    DirTree::Node* node = &tree_.root(roots_[drive], st);
    root_node_[drive] = node;
    std::shared_ptr<const host::Fd> dir = roots_[drive];
    std::vector<std::string> comps;
    std::string rel;
    for (const auto& comp : host_comps) {
        auto l = tree_.listing(*node, root, dir->get(), rel);
        const Listing::Name* n = l->find_host(comp);
        if (!n) return std::nullopt;
        comps.emplace_back(l->dos(*n));
        auto s = tree_.step(*node, dir->get(), root, rel, comp, l->ino_of(*n), static_cast<uint64_t>(st.st_dev));
        if (!s.node) return std::nullopt;
        node = s.node;
        dir = std::move(s.fd);
        rel = join_rel(rel, comp);
    }
    return comps;
}

}  // namespace pc::dos
