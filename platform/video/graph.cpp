// SPDX-License-Identifier: MIT
// The graphics library over the process's adapter.
#include "pc/graph.h"

#include "adapter.h"

namespace pc {

// Passes each graphics call straight to the object that video::adapter() returns, with the
// arguments in the same order, and hands its result back unchanged. Nothing is stored, checked or
// converted here, so range checks and error results are the adapter's concern. The adapter is
// looked up anew on every call.
short _setvideomode(short mode) { return video::adapter().setvideomode(mode); }
long _remappalette(short index, long colour) { return video::adapter().remappalette(index, colour); }
long _setbkcolor(long colour) { return video::adapter().setbkcolor(colour); }
long _getbkcolor() { return video::adapter().getbkcolor(); }
short _setcolor(short colour) { return video::adapter().setcolor(colour); }
short _getcolor() { return video::adapter().getcolor(); }
void _setviewport(short x1, short y1, short x2, short y2) { video::adapter().setviewport(x1, y1, x2, y2); }
void _clearscreen(short area) { video::adapter().clearscreen(area); }
short _rectangle(short control, short x1, short y1, short x2, short y2) {
    return video::adapter().rectangle(control, x1, y1, x2, y2);
}
// Text positions go row first, then column, the reverse of the x, y order that _setviewport and
// _rectangle take.
rccoord _settextposition(short row, short col) { return video::adapter().settextposition(row, col); }
rccoord _gettextposition() { return video::adapter().gettextposition(); }
short _settextcolor(short colour) { return video::adapter().settextcolor(colour); }
short _gettextcolor() { return video::adapter().gettextcolor(); }
short _gettextcursor() { return video::adapter().gettextcursor(); }
short _settextcursor(short shape) { return video::adapter().settextcursor(shape); }
short _displaycursor(short on) { return video::adapter().displaycursor(on); }

}  // namespace pc
