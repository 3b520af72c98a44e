// Placeholder until the adapter lands.
#include <cstdio>

#include "hooks.h"

namespace pc::hooks {
void int10(const REGS&, REGS&, SREGS&) {}
void console_write(const char* s, std::size_t n) { std::fwrite(s, 1, n, stderr); }
void console_clear() {}
Frame frame() { return {}; }
TextCursor text_cursor() { return {}; }
std::vector<std::string> screen_text() { return {}; }
bool write_png(const std::string&, std::string* e) { if (e) *e = "no adapter"; return false; }
bool write_pixels(const std::string&, std::string* e) { if (e) *e = "no adapter"; return false; }
}  // namespace pc::hooks
