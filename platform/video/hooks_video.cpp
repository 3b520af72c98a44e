// SPDX-License-Identifier: MIT
// The adapter's side of the seams between the parts of the emulated PC.
#include "adapter.h"
#include "dump.h"
#include "hooks.h"
#include "screentext.h"

namespace pc::hooks {

void int10(const REGS& in, REGS& out, SREGS& seg) { video::adapter().int10(in, out, seg); }
void console_clear() { video::adapter().console_clear(); }
Frame frame() { return video::adapter().frame(); }
TextCursor text_cursor() { return video::adapter().text_cursor(); }
std::vector<std::string> screen_text() { return video::screen_text(video::adapter()); }
bool write_png(const std::string& path, std::string* error) { return video::write_png(video::adapter(), path, error); }
bool write_pixels(const std::string& path, std::string* error) {
    return video::write_pixels(video::adapter(), path, error);
}

}  // namespace pc::hooks
