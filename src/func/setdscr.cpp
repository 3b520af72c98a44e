// SPDX-License-Identifier: MIT
// Set_Dir_Screen: the main screen: black background, the 10-pixel outer
// frame, the upper and lower window outlines, the title, the field labels and
// the menu of function codes.
#include "dirassist.h"

namespace {
// One text of the screen, placed by 1-based text row and column rather than by pixels.
struct Label {
    int16_t row, col;
    const char* text;
    // Points at the colour role instead of holding its value, so the palette index is read when
    // the label is drawn; the roles must be set by then.
    const int16_t* colour;
};
}  // namespace

void Set_Dir_Screen() {
    pc::_setbkcolor(0);
    pc::_clearscreen(pc::_GCLEARSCREEN);
    pc::_setcolor(border_clr);
    // Fills the whole screen in the frame colour; the smaller background fill after it leaves 10
    // pixels showing on each side, so the order matters.
    pc::_rectangle(pc::_GFILLINTERIOR, 0, 0, 639, 479);
    pc::_setcolor(bclr);
    pc::_rectangle(pc::_GFILLINTERIOR, 10, 10, 629, 469);
    pc::_setcolor(hwin);
    pc::_rectangle(pc::_GBORDER, 15, 15, 624, 222);
    // Starts 20 pixels below the upper outline: with 16-pixel cells, text row 15 covers y 224 to
    // 239 and fits between the two.
    pc::_rectangle(pc::_GBORDER, 15, 242, 624, 446);

    const Label labels[] = {
        {3, 29, "DOS Directory Assistance", &htclr},
        {3, 61, "Function Code", &hwin},
        {4, 61, "0=Make Directory", &tclr},
        {5, 4, "Drive Designation:", &alt_tclr},
        {5, 61, "1=Make Sub Dir", &tclr},
        {6, 4, "Directory Name:", &alt_tclr},
        {6, 61, "2=Create File", &tclr},
        {7, 4, "Sub Directory Name:", &alt_tclr},
        {7, 61, "3=Remove Dir", &tclr},
        {8, 61, "4=Remove Sub Dir", &tclr},
        {9, 4, "File Name:", &tclr},
        {9, 61, "5=Erase A File", &tclr},
        {10, 4, "New File Size:", &tclr},
        {10, 61, "6=File Resize", &tclr},
        {11, 61, "7=File Directory", &tclr},
        {12, 61, "8=File Rename", &tclr},
        {15, 3, "Current Directory:", &htclr},
        {15, 61, "Files Found:", &htclr},
    };
    for (const Label& label : labels) {
        pc::_settextposition(label.row, label.col);
        writString(label.text, *label.colour, page);
    }
}
