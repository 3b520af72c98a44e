#include "dos/names.h"

#include <cstring>

namespace pc::dos {

namespace {
unsigned char up(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
}  // namespace

bool dos_name_char(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    return std::strchr(".\"*+,/:;<=>?[\\]|", c) == nullptr;
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(up(static_cast<unsigned char>(c)));
    return r;
}

bool valid_83(std::string_view n) {
    std::size_t dot = n.find('.');
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;  // "NAME." is not a host name DOS shows
    for (char c : base) if (!dos_name_char(static_cast<unsigned char>(c))) return false;
    for (char c : ext) if (!dos_name_char(static_cast<unsigned char>(c))) return false;
    return true;
}

std::optional<std::string> cut_83(std::string_view comp, bool wildcards) {
    if (comp == "." || comp == "..") return std::string(comp);
    std::size_t dot = comp.find('.');
    std::string_view base = comp.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : comp.substr(dot + 1);
    if (base.empty()) return std::nullopt;
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
    auto ok = [&](char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        return dos_name_char(c) || (wildcards && (c == '*' || c == '?'));
    };
    for (char c : base) if (!ok(c)) return std::nullopt;
    for (char c : ext) if (!ok(c)) return std::nullopt;
    std::string r = upper(base.substr(0, 8));
    if (!ext.empty()) r += "." + upper(ext.substr(0, 3));
    return r;
}

Fcb to_fcb(std::string_view n) {
    Fcb f;
    f.fill(' ');
    if (n == "." || n == "..") {
        for (std::size_t i = 0; i < n.size(); ++i) f[i] = '.';
        return f;
    }
    std::size_t dot = n.find('.');
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    auto fill = [&](std::string_view part, std::size_t at, std::size_t len) {
        for (std::size_t i = 0; i < len && i < part.size(); ++i) {
            if (part[i] == '*') {
                for (std::size_t j = i; j < len; ++j) f[at + j] = '?';
                return;
            }
            f[at + i] = static_cast<char>(up(static_cast<unsigned char>(part[i])));
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return f;
}

bool fcb_match(const Fcb& p, const Fcb& n) {
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

AliasStem alias_stem(std::string_view host) {
    std::size_t start = host.find_first_not_of('.');
    std::string_view rest = start == std::string_view::npos ? std::string_view{} : host.substr(start);
    std::size_t dot = rest.rfind('.');
    std::string_view base = rest.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    auto conv = [](std::string_view part, std::size_t len) {
        std::string r;
        for (char ch : part) {
            if (r.size() == len) break;
            unsigned char c = up(static_cast<unsigned char>(ch));
            if (c == ' ' || c == '.') continue;  // dropped, as in generated names everywhere
            r += dos_name_char(c) ? static_cast<char>(c) : '_';
        }
        return r;
    };
    AliasStem s{conv(base, 8), conv(ext, 3)};
    if (s.base.empty()) s.base = "_";
    return s;
}

std::string alias_name(const AliasStem& s, unsigned n) {
    std::string tail = "~" + std::to_string(n);
    std::size_t keep = tail.size() >= 8 ? 1 : 8 - tail.size();
    std::string r = s.base.substr(0, keep) + tail;
    if (!s.ext.empty()) r += "." + s.ext;
    return r;
}

}  // namespace pc::dos
