// SPDX-License-Identifier: MIT
#include "display/title.h"

#include "display/answers.h"

namespace pc::display {
namespace {

// Accepts only an upper-case drive letter followed by ":\", so "C:" and "c:\X" fail. directory()
// relies on this when it turns line[0] into a drive number from 0 to 25.
bool dos_path(std::string_view s) {
    return s.size() >= 3 && s[0] >= 'A' && s[0] <= 'Z' && s[1] == ':' && s[2] == '\\';
}

}  // namespace

std::string title_text(const std::string& dos_dir, const std::optional<std::string>& host_dir) {
    std::string t = kProgramName;
    if (dos_dir.empty()) return t;
    t += " - " + dos_dir;
    if (host_dir) t += " = " + *host_dir;
    return t;
}

std::string printable_title(std::string_view text, bool ascii_only) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The length test comes first because at() does no bounds check; the later tests read
        // at(1) only while valid still holds.
        bool valid = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; valid && k < n; ++k) valid = (at(k) & 0xC0) == 0x80;
        if (valid && n == 2) valid = c >= 0xC2;  // no overlong forms
        // E0 followed by less than A0 is an overlong form, and ED followed by A0 or more is a
        // UTF-16 surrogate.
        if (valid && n == 3) valid = !(c == 0xE0 && at(1) < 0xA0) && !(c == 0xED && at(1) >= 0xA0);
        if (valid && n == 4) valid = !(c == 0xF0 && at(1) < 0x90) && c <= 0xF4 && !(c == 0xF4 && at(1) >= 0x90);
        // Only one byte is skipped, so the next is examined afresh: E2 41 gives "?A".
        if (!valid) {  // a stray byte: one '?' for it
            out += '?';
            ++i;
            continue;
        }
        const bool control = (n == 1 && (c < 0x20 || c == 0x7F)) || (n == 2 && c == 0xC2 && at(1) < 0xA0);
        if (control || (n > 1 && ascii_only)) out += '?';
        else out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string TitleFollower::directory(const video::Adapter& a) const {
    if (auto e = highlighted_entry(a, Read::layer)) {
        std::string entry = e->text;
        // For an entry of spaces alone the search gives npos, which plus 1 wraps to 0, so the
        // whole entry is erased.
        entry.erase(entry.find_last_not_of(' ') + 1);
        if (dos_path(entry) && host_dir_(entry)) return entry;
    }
    std::string line = current_directory_line(a, Read::layer);
    if (!dos_path(line)) return "";
    // A line cut at its width: the whole path is the drive's current
    // directory when that begins with what the line shows.
    if (line.size() >= 39) {
        const std::string full = dos_cwd_(line[0] - 'A');
        // An empty or different path fails the comparison, and the cut line stays.
        if (full.compare(0, line.size(), line) == 0) line = full;
    }
    return line;
}

// Compares signature, directory and title in turn, stopping at the first that is unchanged. Until
// given_ is set nothing counts as unchanged, so the first call returns a title even without a
// directory.
std::optional<std::string> TitleFollower::update(const video::Adapter& a) {
    std::string pixels = answer_signature(a);
    if (given_ && pixels == pixels_) return std::nullopt;
    pixels_ = std::move(pixels);
    std::string dir = directory(a);
    if (given_ && dir == dir_) return std::nullopt;
    dir_ = dir;
    std::string title = title_text(dir, dir.empty() ? std::nullopt : host_dir_(dir));
    if (given_ && title == title_) return std::nullopt;
    given_ = true;
    title_ = title;
    return title;
}

}  // namespace pc::display
