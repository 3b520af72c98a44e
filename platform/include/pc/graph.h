// SPDX-License-Identifier: MIT
// Graphics library of the emulated PC: video modes, palette, drawing colour,
// viewport, clear, rectangles, text position, text colour and text cursor.
// Coordinates are pixels of the current mode (0, 0 top left), edges inclusive.
#pragma once

namespace pc {

// Video modes (the adapter's own mode numbers).
constexpr short _DEFAULTMODE = -1;   // the text mode found at start
constexpr short _MRES4COLOR = 4;     // 320 x 200, 4 colours
constexpr short _MRES16COLOR = 13;   // 320 x 200, 16 colours
constexpr short _HRES16COLOR = 14;   // 640 x 200, 16 colours
constexpr short _ERESCOLOR = 16;     // 640 x 350, 16 colours
constexpr short _VRES16COLOR = 18;   // 640 x 480, 16 colours
constexpr short _MRES256COLOR = 19;  // 320 x 200, 256 colours

// _rectangle fill control.
constexpr short _GBORDER = 2;
constexpr short _GFILLINTERIOR = 3;

// _clearscreen areas.
constexpr short _GCLEARSCREEN = 0;
constexpr short _GVIEWPORT = 1;
constexpr short _GWINDOW = 2;  // no text windows here: the whole screen

// _displaycursor.
constexpr short _GCURSOROFF = 0;
constexpr short _GCURSORON = 1;

// A text position, 1-based.
struct rccoord {
    short row;
    short col;
};

// Sets a video mode (one of the numbers above). Returns the number of text
// rows of the new mode, or 0 when the adapter does not offer it (the mode in
// force stays). The setting DIRASSIST_ADAPTER=vga|ega|cga|none limits the
// modes: ega offers no 18 and 19, cga only 4, none no graphics mode at all;
// the start text mode (-1) is always offered. Setting a mode clears the
// screen, loads the mode's default palette, homes the cursors and resets the
// viewport and the colours.
short _setvideomode(short mode);

// Colour values: red 0-63 in bits 0-5, green in bits 8-13, blue in bits 16-21.
// Redefines what palette index `index` shows, everywhere at once. Returns the
// previous colour value, or -1 when the index is out of range for the mode.
long _remappalette(short index, long colour);
// In a graphics mode, redefines palette index 0 (the background); in the text
// mode, sets the background index used by _clearscreen. Returns the previous.
long _setbkcolor(long colour);
long _getbkcolor();

// The drawing colour (palette index) of _rectangle. Returns the previous one.
short _setcolor(short colour);
short _getcolor();

// Limits clearing and drawing to the rectangle and moves the origin of the
// drawing coordinates to its top-left corner. The corners may come in any
// order; parts beyond the screen are cut off.
void _setviewport(short x1, short y1, short x2, short y2);

// Fills the whole screen (_GCLEARSCREEN, _GWINDOW) or the viewport
// (_GVIEWPORT) with the background, palette index 0.
void _clearscreen(short area);

// A filled rectangle (_GFILLINTERIOR) or a one-pixel outline on its four edges
// (_GBORDER), corners inclusive, in the drawing colour, in viewport
// coordinates, clipped to the viewport. Returns 0 in the text mode or for an
// unknown control, non-zero otherwise.
short _rectangle(short control, short x1, short y1, short x2, short y2);

// Moves the video BIOS cursor of the active page to column col - 1, row
// row - 1 (the position is clamped to the screen). Returns the previous one.
rccoord _settextposition(short row, short col);
rccoord _gettextposition();

// The library's text colour, in which the text cursor is shown.
short _settextcolor(short colour);
short _gettextcolor();

// The cursor shape: start scan line in the high byte, end line in the low
// byte; bit 5 of the start line hides it. Lines 0-7 in a taller cell are
// scaled to the cell. _settextcursor returns the previous shape.
short _gettextcursor();
short _settextcursor(short shape);

// Shows (1) or hides (0) the blinking text cursor at the video BIOS cursor.
// It is drawn over the screen by the display, never into its pixels. Returns
// the previous setting.
short _displaycursor(short on);

}  // namespace pc
