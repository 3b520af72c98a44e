// SPDX-License-Identifier: MIT
// What one terminal cell shows of one text cell of the emulated screen: its
// character, its colours and the frame lines that pass through it, taken
// from the adapter's text layer (look_of_cell), or read back from its pixels
// where the layer does not know the cell (look_at). Both come to the same
// look, made by the rules below.
//
// A cell that reads as a character shows it in the colour of the glyph's
// pixels over the colour most of its other pixels have. When lines of a third
// colour cross it (the top and bottom of a box drawn around a row of text),
// the cell shows the text in its background colour over the line's colour,
// so the box stays visible as a bar. A cell without text that lines pass
// through shows the line-drawing character their ends make: a line leaves
// the cell on a side where it goes on, in the same colour, into the
// neighbouring cell. A blank cell crossed by a top and a bottom line (a
// space inside such a bar) is part of the bar; an upright line that starts
// and ends inside the cell (the end of a bar) is an upright line. A blank
// shows its colour as the background, with white over a dark colour and
// black over a light one as the foreground: what text is most often drawn
// in, so that a blank beside text keeps the terminal's colours as they are.
#pragma once
#include <array>
#include <cstdint>

#include "video/adapter.h"

namespace pc::display {

enum class Line : uint8_t {
    none,
    horizontal,
    vertical,
    down_right,  // top-left corner
    down_left,   // top-right corner
    up_right,    // bottom-left corner
    up_left,     // bottom-right corner
    tee_right,   // vertical with a line to the right
    tee_left,
    tee_down,    // horizontal with a line down
    tee_up,
    cross,
};

struct CellLook {
    char32_t ch = U' ';      // Unicode character, when line is none
    Line line = Line::none;  // a line-drawing character instead of ch
    uint32_t fg = 0;         // 0xRRGGBB
    uint32_t bg = 0;
    bool operator==(const CellLook&) const = default;
};

// The look of zero-based text cell (col, row) of the adapter's screen, each
// pixel value shown in rgb[value]. What was read of a cell is kept by its
// pixel values (per thread), so that a cell seen before is not read again.
CellLook look_at(const video::Adapter& a, const std::array<uint32_t, 256>& rgb, int col, int row);

// The same look from the adapter's text layer: the cell's key and the lines
// drawn through it, and those of its neighbours for where a line goes on.
// The pixels are read (look_at) only for a cell whose key is not known.
CellLook look_of_cell(const video::Adapter& a, const std::array<uint32_t, 256>& rgb, int col, int row);

// The line-drawing character that joins a cell to the neighbours named.
Line line_joining(bool left, bool right, bool up, bool down);

// The nearest colour of the xterm 256-colour palette, and of the 16 basic
// terminal colours (0-7 normal, 8-15 bright), by distance in RGB.
int nearest_256(uint32_t rgb);
int nearest_16(uint32_t rgb);
// The colour of index i of the 256-colour palette: the colour cube and the
// grey ramp as terminals show them; for 0-15 the adapter's 16 colours.
uint32_t palette_256(int i);

}  // namespace pc::display
