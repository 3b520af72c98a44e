// SPDX-License-Identifier: MIT
// The adapter's character generator: code page 437 glyphs, one byte per scan
// line (bit 7 is the leftmost pixel), 8 pixels wide. The tables are generated
// at build time from the installed console fonts.
#pragma once
#include <cstdint>

namespace pc::video {

extern const uint8_t kGlyphs8[256 * 8];
extern const uint8_t kGlyphs14[256 * 14];
extern const uint8_t kGlyphs16[256 * 16];

// The 256 glyphs of a cell height of 8, 14 or 16 lines (`height` lines
// each, glyph c at c * height); the 8-line set for any other height.
inline const uint8_t* glyph_table(int height) {
    return height == 16 ? kGlyphs16 : height == 14 ? kGlyphs14 : kGlyphs8;
}

}  // namespace pc::video
