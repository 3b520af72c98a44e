// Path resolution of the machine: Machine::resolve and what is built on it.
#include "dos/paths.h"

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

}  // namespace

Result<Where> Machine::resolve(const std::string& path, bool pattern, bool dir_op) {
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
    names_.refresh();
    // The directory reached so far: the drive root (the machine's own
    // descriptor) until a component is opened.
    int cur = w.root;
    // The stat of the directory reached, when the step into it took one;
    // whether the path to it went through no link.
    struct ::stat cur_st = root_st;
    bool have_st = true, no_links = true;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const std::string& c = comps[i];
        auto l = names_.listing(w.root, cur, w.rel, have_st ? &cur_st : nullptr);
        const auto* n = l->find(c);
        if (!typed_of[i].empty() && cut_misses_typed(*l, typed_of[i], c, n))
            return fail<Where>(Err::PathNotFound);
        if (!n) return fail<Where>(Err::PathNotFound);
        std::string rel = join_rel(w.rel, n->host);
        // A trash is never entered through a link (a link to one is not
        // listed; this also holds for one made after the listing was read).
        // A path without links needs no check.
        DirFd next;
        have_st = false;
        if (no_links) {
            if (auto held = names_.held_dir(*l, cur, n->host, cur_st)) {
                next = DirFd(std::move(held));
                have_st = true;
            } else if (host::Fd fresh(host::open_beneath_no_links(w.root, rel, O_RDONLY | O_DIRECTORY)); fresh.ok()) {
                next = DirFd(names_.hold_dir(*l, n->host, std::move(fresh), cur_st, have_st));
            }
        }
        if (!next.ok()) {
            no_links = false;
            struct ::stat ls;
            if (host::stat_at(cur, n->host, ls) < 0) return fail<Where>(Err::PathNotFound);
            host::Fd linked(host::open_beneath(w.root, rel, O_RDONLY | O_DIRECTORY));
            if (!linked.ok() || (S_ISLNK(ls.st_mode) && host::reached_trash(w.root, linked.get())))
                return fail<Where>(Err::PathNotFound);
            next = DirFd(std::move(linked));
        }
        w.dir = std::move(next);
        cur = w.dir.get();
        w.rel = rel;
        w.comps.push_back(c);
    }
    if (!w.dir.ok()) w.dir = DirFd::root(w.root);
    w.list = names_.listing(w.root, w.dir.get(), w.rel, have_st ? &cur_st : nullptr);
    if (!w.leaf.empty() && !pattern) {
        w.entry = w.list->find(w.leaf);
        if (!typed_leaf.empty() && cut_misses_typed(*w.list, typed_leaf, w.leaf, w.entry))
            return fail<Where>(dir_op ? Err::PathNotFound : Err::AccessDenied);
    }
    if (w.entry && host::stat_at(w.dir.get(), w.entry->host, w.entry_st) < 0) w.entry = nullptr;  // gone
    return {std::move(w)};
}

std::optional<Machine::OpenDir> Machine::open_dir(const std::string& path) {
    auto r = resolve(path, false, true);
    if (!r.ok()) return std::nullopt;
    Where& w = r.value;
    OpenDir d;
    if (w.leaf.empty()) {
        d.dir = std::move(w.dir).owned();
        if (!d.dir.ok()) return std::nullopt;
        return d;
    }
    if (!w.entry) return std::nullopt;
    d.dir = host::Fd(host::open_beneath(w.root, join_rel(w.rel, w.entry->host), O_RDONLY | O_DIRECTORY));
    if (!d.dir.ok()) return std::nullopt;
    d.parent = std::move(w.dir).owned();
    if (!d.parent.ok()) return std::nullopt;
    d.name = w.entry->host;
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
