// SPDX-License-Identifier: MIT
// Which host directory a DOS path stands for: what the window's and the
// terminal's title show beside a short name. A lookup like any other, beneath
// the drive; it reads the listings and changes nothing.
#include "dos/machine.h"

namespace pc::dos {

Result<std::string> Machine::host_dir(const std::string& path) {
    auto r = resolve(path, false, true, Want::directories);
    if (!r.ok()) return fail<std::string>(r.err);
    const Where& w = r.value;
    std::string rel = w.rel;
    if (!w.leaf.empty()) {
        if (!w.entry) return fail<std::string>(Err::PathNotFound);
        rel = join_rel(w.rel, w.host);
    }
    std::string out = host_[w.drive];
    if (!rel.empty()) {
        if (out.empty() || out.back() != '/') out += '/';
        out += rel;
    }
    return {out};
}

}  // namespace pc::dos
