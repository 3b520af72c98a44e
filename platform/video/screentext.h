// SPDX-License-Identifier: MIT
// Reading the screen back as text: what a person would read off the pixels.
//
// Each text cell (8 pixels wide, the mode's cell height) reads as the code
// page 437 character whose glyph the cell's pixels of one colour form. For a
// colour c present in the cell, glyph G fits when every pixel of colour c is
// set in G and every background pixel (index 0) is clear in G; pixels of other
// colours (frame lines drawn over or beside the text) neither confirm nor
// contradict. Of the fitting glyphs the one with the most pixels of its colour
// wins, then the one with the fewest set bits on other colours, then
// printable ASCII over other codes with the same bitmap.
// A glyph that has lost an edge to the background still reads as itself when
// the loss lies on a cut running through the whole cell where an erased area
// or an erased frame ended (the cell's first pixel column, its last two, its
// first line or its last two lines); exact fits win over such cut ones.
// A cell of background alone reads as a blank, and so does a cell whose only
// pixels are lines running in from its edges (a frame passing by); any other
// cell that forms no glyph reads as '?'.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "adapter.h"

namespace pc::video {

// The character at zero-based cell (col, row): a code 0-255, or -1 when the
// cell forms no glyph. Cells beyond the screen read as blanks.
int read_cell(const Adapter& a, int col, int row);

// One UTF-8 line per text row of the mode; trailing blanks are trimmed.
std::vector<std::string> screen_text(const Adapter& a);

// `count` cells from (row, col), 1-based, along that row only, as UTF-8
// (blanks kept); shorter when the row ends first.
std::string read_text(const Adapter& a, int row, int col, int count);

// The same from the adapter's text layer: a cell's character as it was
// written where the layer knows the cell (a cell all of colour 0 is a
// blank), read from its pixels where it does not. Cheaper than read_text,
// and the same text wherever the two can differ only in which of two
// identical glyphs is named.
std::string read_layer_text(const Adapter& a, int row, int col, int count);

// True when `text` (UTF-8) is read back at (row, col), 1-based; *seen gets
// what was read there, as many cells as `text` has characters.
bool text_matches(const Adapter& a, int row, int col, std::string_view text, std::string* seen = nullptr);

}  // namespace pc::video
