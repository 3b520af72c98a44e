// SPDX-License-Identifier: MIT
// The window's and the terminal's title: the program's name, and the
// directory the screen names (a directory list's highlighted entry while one
// is shown, else the current directory line) with the host directory it
// stands for: "DOS Directory Assistance - C:\PROJEC~1 = /home/user/Projects
// archive". The DOS screen itself is not touched.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "video/adapter.h"

namespace pc::display {

constexpr const char* kProgramName = "DOS Directory Assistance";

// The title for a DOS directory and its host path; the name alone without
// a DOS directory, the DOS directory alone without a host path.
std::string title_text(const std::string& dos_dir, const std::optional<std::string>& host_dir);

// Text safe to hand to a terminal or a window manager: control characters
// (C0, DEL, C1) and bytes that are not UTF-8 become '?', and so does every
// character beyond ASCII when ascii_only.
std::string printable_title(std::string_view text, bool ascii_only);

class TitleFollower {
public:
    // host_dir: the host path of a DOS directory (nothing when there is
    // none); dos_cwd: the current directory of a drive (0 = A) in full, for
    // a current directory line too long to show whole.
    using HostDir = std::function<std::optional<std::string>(const std::string&)>;
    using DosCwd = std::function<std::string(int)>;
    TitleFollower(HostDir host_dir, DosCwd dos_cwd) : host_dir_(std::move(host_dir)), dos_cwd_(std::move(dos_cwd)) {}

    // The title for the screen now, when it differs from the one given last.
    std::optional<std::string> update(const video::Adapter& a);

    // The DOS directory the screen names now ("" for none).
    std::string directory(const video::Adapter& a) const;

private:
    HostDir host_dir_;
    DosCwd dos_cwd_;
    std::string pixels_, dir_, title_;
    bool given_ = false;
};

}  // namespace pc::display
