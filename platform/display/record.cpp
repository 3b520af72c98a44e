// SPDX-License-Identifier: MIT
#include "display/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/answers.h"
#include "display/script.h"
#include "video/adapter.h"

#ifndef DIRASSIST_VERSION
#define DIRASSIST_VERSION "unknown"
#endif

namespace pc::display {

std::unique_ptr<Recorder> Recorder::create(const std::string& path, std::string* error) {
    // O_EXCL: a name that exists, a link at it included, is never opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int e = errno;
        *error = e == EEXIST ? std::string("it exists already (a recording never replaces a file)") : std::strerror(e);
        return nullptr;
    }
    // The mode asked for whatever the umask: the file may hold file names.
    if (::fchmod(fd, 0600) != 0) {
        *error = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<Recorder>(new Recorder(fd, path));
}

// A run that ended before its first line (the display could not be opened)
// leaves no empty recording behind to stand in the way of the next try; the
// name is removed only while it is still the file made here.
Recorder::~Recorder() {
    if (fd_ < 0) return;
    struct ::stat mine {}, there {};
    if (!wrote_ && ::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
        mine.st_ino == there.st_ino && mine.st_size == 0)
        ::unlink(path_.c_str());
    ::close(fd_);
}

void Recorder::header(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    write(text);
}

// Written with one write() per input, straight to the file: nothing is held
// in the process when it is killed. A write that fails (a full disk) ends
// the recording with one note; the run goes on.
void Recorder::write(const std::string& text) {
    if (fd_ < 0) return;
    wrote_ = true;
    const char* p = text.data();
    std::size_t n = text.size();
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            const std::string why = w < 0 ? std::strerror(errno) : "nothing written";
            std::fprintf(stderr, "dirassist: recording to %s stopped: %s\n", path_.c_str(), why.c_str());
            ::close(fd_);
            fd_ = -1;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

std::string Recorder::checks() const {
    const video::Adapter& a = video::adapter();
    std::string out;
    for (const ScreenText& t : message_rows(a)) out += expect_line(t.row, t.col, t.text) + "\n";
    if (auto e = highlighted_entry(a)) out += expect_line(e->row, e->col, e->text) + "\n";
    return out;
}

void Recorder::key_read(input::KeyWord k) { write(checks() + key_line(k) + "\n"); }

// Every reading that reports a button is written, one press line each (a
// held button answers several readings); the first reading after them that
// reports none is the release. Readings of no button before and after
// (the pointer moving about) are not inputs.
void Recorder::buttons_read(uint8_t buttons, int x, int y) {
    if (buttons == 0 && buttons_ == 0) return;
    std::string text;
    if (buttons_ == 0) text = checks();
    text += press_line(x, y, buttons) + "\n";
    buttons_ = buttons;
    write(text);
}

std::vector<std::string> recording_header(const std::vector<std::pair<char, std::string>>& drives,
                                          const std::string& start_dir, bool mouse) {
    std::vector<std::string> out;
    out.push_back(comment_line("dirassist " DIRASSIST_VERSION " session recording; replay: dirassist --script FILE"));
    for (const auto& [letter, dir] : drives) out.push_back(comment_line(std::string("drive ") + letter + ": = " + dir));
    out.push_back(comment_line("start " + start_dir));
    if (!mouse) out.push_back(comment_line("mouse none (replay with DIRASSIST_MOUSE=none)"));
    return out;
}

}  // namespace pc::display
