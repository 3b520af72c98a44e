// SPDX-License-Identifier: MIT
// The session recorder (DIRASSIST_RECORD=FILE, --record FILE): every input
// the program reads is written to FILE as a line of the script language, and
// before each one the screen's message rows and a list's highlighted entry
// as `expect` lines, so that a replay on a tree that has changed stops where
// the screen first differs instead of acting on other files. Each input is
// written through at once (a killed run keeps what it did).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "input/input.h"

namespace pc::display {

class Recorder final : public input::ReadObserver {
public:
    // Creates FILE with mode 0600; never an existing name, and never through a
    // symbolic link at it. nullptr with *error saying why.
    static std::unique_ptr<Recorder> create(const std::string& path, std::string* error);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Comment lines at the top (the version, the drives, the start directory).
    void header(const std::vector<std::string>& lines);

    void key_read(input::KeyWord k) override;
    void buttons_read(uint8_t buttons, int x, int y) override;

    const std::string& path() const { return path_; }

private:
    Recorder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    // The expect lines of the screen as it is now.
    std::string checks() const;
    void write(const std::string& text);

    int fd_ = -1;
    std::string path_;
    uint8_t buttons_ = 0;  // what the last button reading reported
    bool wrote_ = false;
};

// The header of a recording: the program's version, each mapped drive with
// its host directory, the start directory in DOS form, and the mouse when
// there is none (a replay needs the same).
std::vector<std::string> recording_header(const std::vector<std::pair<char, std::string>>& drives,
                                          const std::string& start_dir, bool mouse);

}  // namespace pc::display
