// SPDX-License-Identifier: MIT
// The 8.3 name rules on any bytes: cutting a typed component, validity, the
// 11-character form and its matching, generated short names. Besides not
// crashing, what comes out must keep the rules it promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/names.h"

using namespace pc::dos;

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}

// A DOS name in code page 437: at most 8 name characters, at most one dot
// with at most 3 after it. (valid_83 judges host names, ASCII only.)
bool dos_valid(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos)
        return false;
    for (unsigned char c : name)
        if (c != '.' && !dos_name_char(c)) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned n = data[0] | (data[1] << 8);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t split = text.find('\n');
    const std::string_view a = text.substr(0, split);
    const std::string_view b = split == std::string_view::npos ? std::string_view{} : text.substr(split + 1);

    // A cut name is a valid name (or "." / "..") and cuts to itself again.
    if (auto cut = cut_83(a, false)) {
        if (*cut != "." && *cut != "..") {
            check(dos_valid(*cut));
            check(cut->size() <= 12);
            auto again = cut_83(*cut, false);
            check(again && *again == *cut);
            check(fcb_match(to_fcb(*cut), to_fcb(*cut)));
        }
    }
    // A pattern may hold wildcards; "*.*" matches every valid name.
    if (auto pat = cut_83(a, true)) {
        const Fcb p = to_fcb(*pat);
        if (valid_83(b)) {
            const std::string name = upper_437(b);
            fcb_match(p, to_fcb(name));
            check(fcb_match(to_fcb("*.*"), to_fcb(name)));
        }
    }
    // A valid name shows as itself: upper case (code page 437 capitals too), at most 8.3.
    if (valid_83(a)) {
        check(a.size() <= 12);
        auto cut = cut_83(a, false);
        check(cut && *cut == upper_437(a));
    }
    // Generated names are valid 8.3 names of at most 12 characters.
    const AliasStem stem = alias_stem(a);
    check(stem.base.size() <= 8 && stem.ext.size() <= 3);
    const std::string alias = alias_name(stem, n % 1000000 + 1);
    check(alias.size() <= 12 && valid_83(alias));
    for (unsigned char c : alias)
        if (c != '.') check(dos_name_char(c));
    return 0;
}
