// SPDX-License-Identifier: MIT
// Code page 437: the character set of the adapter's font, as Unicode.
#pragma once
#include <cstdint>
#include <string>

namespace pc::video {

// The Unicode code point whose shape the glyph of `code` shows. The control
// codes 1 to 31 and 127 map to the symbols the adapter draws for them; code 0
// maps to U+0000 and code 255 to the no-break space (both drawn blank).
char32_t cp437_to_unicode(uint8_t code);

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

}  // namespace pc::video
