// SPDX-License-Identifier: MIT
// The headless display's script parser on any text: it parses or reports
// the first bad line, never crashes, and what it accepts is in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display/script.h"

using pc::display::ScriptLine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = pc::display::parse_script(text, "/nonexistent/base");
    if (parsed.error && parsed.error->line <= 0) std::abort();
    int last = 0;
    for (const ScriptLine& l : parsed.lines) {
        if (l.number <= last) std::abort();  // lines come in order, each once
        last = l.number;
        if (l.repeat < 1) std::abort();
        if ((l.kind == ScriptLine::Kind::screen || l.kind == ScriptLine::Kind::shot ||
             l.kind == ScriptLine::Kind::pixels) && (l.path.empty() || l.path[0] != '/'))
            std::abort();
    }
    return 0;
}
