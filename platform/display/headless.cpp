// SPDX-License-Identifier: MIT
#include "display/headless.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hooks.h"
#include "input/input.h"
#include "pc/dos.h"
#include "video/screentext.h"

namespace pc::display {
namespace {

[[noreturn]] void stop(int status, const std::string& message) {
    host_note(message.c_str());
    pc::stop(status);
}

std::string line_label(const ScriptLine& l) { return "script line " + std::to_string(l.number); }

bool write_text(const std::string& path, const std::vector<std::string>& rows, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = std::strerror(errno);
        return false;
    }
    for (const auto& r : rows) {
        std::fwrite(r.data(), 1, r.size(), f);
        std::fputc('\n', f);
    }
    if (std::fclose(f) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

// A key line longer than the room in the type-ahead buffer goes in as the
// program drains it: each wait tops the buffer up before the script moves on.
void Headless::continue_keys() {
    const long total = static_cast<long>(typing_->keys.size()) * typing_->repeat;
    while (typed_ < total && input::key_room() > 0) {
        input::host_key(typing_->keys[static_cast<std::size_t>(typed_) % typing_->keys.size()]);
        ++typed_;
    }
    if (typed_ == total) typing_ = nullptr;
}

Headless::~Headless() = default;

void Headless::screen_changed() {
    if (shown_) shown_->screen_changed();
}
void Headless::pointer_changed() {
    if (shown_) shown_->pointer_changed();
}
void Headless::pointer_set() {
    if (shown_) shown_->pointer_set();
}
void Headless::catch_up() {
    if (shown_) shown_->catch_up();
}
void Headless::set_title(const std::string& title) {
    if (shown_) shown_->set_title(title);
}

// The pause before an input of a replay that is shown: the display keeps
// drawing and taking the host's events meanwhile. A presentation delay for
// the person watching (DIRASSIST_REPLAY_PAUSE=0 makes it none); what is
// handed over and when does not depend on it.
void Headless::pace(const ScriptLine& next) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(pace_ms_);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        if (shown_->pause(left > 0 ? static_cast<int>(left) : 0))
            stop(kStatusStopped, "the replay was stopped by a key before " + line_label(next));
        if (left <= 0) return;
    }
}

void Headless::run_output(const ScriptLine& l) {
    using K = ScriptLine::Kind;
    std::string error;
    bool ok = true;
    switch (l.kind) {
    case K::screen: ok = write_text(l.path, hooks::screen_text(), &error); break;
    case K::shot: ok = hooks::write_png(l.path, &error); break;
    case K::pixels: ok = hooks::write_pixels(l.path, &error); break;
    case K::expect: {
        std::string got;
        if (!video::text_matches(video::adapter(), l.row, l.col, l.text, &got))
            stop(kStatusMismatch, line_label(l) + ": expected \"" + l.text + "\" at row " +
                                      std::to_string(l.row) + ", column " + std::to_string(l.col) +
                                      ", read \"" + got + "\"");
        break;
    }
    default: break;
    }
    if (!ok) stop(kStatusBadScript, line_label(l) + ": " + l.path + ": " + error);
}

void Headless::apply_input(const ScriptLine& l) {
    using K = ScriptLine::Kind;
    switch (l.kind) {
    case K::keys:
        typing_ = &l;
        typed_ = 0;
        continue_keys();
        break;
    case K::click:
        input::host_pointer(l.x, l.y);
        input::host_click(l.buttons);
        break;
    case K::press:
        input::host_pointer(l.x, l.y);
        input::host_buttons_up(static_cast<uint8_t>(~l.buttons));
        if (l.buttons) input::host_buttons_down(l.buttons);
        break;
    case K::release: input::host_buttons_up(0xFF); break;
    default: break;
    }
}

void Headless::wait() {
    if (typing_) {
        if (input::key_room() > 0) {
            continue_keys();
            return;
        }
        // Still full since the last top-up: the program waits without taking
        // keys (a wait for a button alone). The rest of the line is typed
        // into a full buffer and lost, as on the machine, and the script
        // goes on.
        const long total = static_cast<long>(typing_->keys.size()) * typing_->repeat;
        host_note((line_label(*typing_) + ": the key buffer is full and not read; " +
                   std::to_string(total - typed_) + " keystrokes lost").c_str());
        typing_ = nullptr;
    }
    while (next_ < lines_.size()) {
        const ScriptLine& l = lines_[next_++];
        if (!l.is_input()) {
            run_output(l);
            continue;
        }
        if (shown_) pace(l);
        apply_input(l);
        return;
    }
    // A replay that is shown stays on the screen it ended on until the user
    // has looked at it: until a key.
    if (shown_)
        while (!shown_->pause(60000)) {
        }
    stop(kStatusScriptEnded, "the script ended while the program waits for input");
}

}  // namespace pc::display
