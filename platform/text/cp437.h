// SPDX-License-Identifier: MIT
// Code page 437, the character set of the adapter's font and of the DOS
// names, both ways: a code as Unicode, and UTF-8 text as codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::text {

// The Unicode code point whose shape the glyph of `code` shows. The control
// codes 1 to 31 and 127 map to the symbols the adapter draws for them; code 0
// maps to U+0000 and code 255 to the no-break space (both drawn blank).
char32_t cp437_to_unicode(uint8_t code);

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

// The code page 437 code of a Unicode character, for the printable range
// (0x20-0x7E and 0x80-0xFF); nothing for control characters and for
// characters the code page does not have.
std::optional<uint8_t> cp437_from_unicode(char32_t c);

// UTF-8 text as code page 437 codes; nothing when the text is not valid
// UTF-8 (overlong forms included) or holds a character without a printable
// code.
std::optional<std::vector<uint8_t>> cp437_from_utf8(std::string_view text);

// Splits UTF-8 text into its characters (each as its UTF-8 bytes); invalid
// bytes come out one by one.
std::vector<std::string_view> utf8_chars(std::string_view text);

}  // namespace pc::text
