// Demonstration program for the emulated PC until the program shell takes
// over this file: a framed screen with the title, showing the last key code
// and the last mouse click until ESC.
#include <cstdio>

#include "pc/pc.h"

namespace {

// Writes s from the 1-based cell row, col through the video BIOS.
void put_text(int row, int col, const char* s, int colour) {
    pc::REGS r{};
    for (int i = 0; s[i]; ++i) {
        r.h.ah = 0x02;
        r.h.bh = 0;
        r.h.dh = static_cast<uint8_t>(row - 1);
        r.h.dl = static_cast<uint8_t>(col - 1 + i);
        pc::int86(0x10, &r, &r);
        r.h.ah = 0x09;
        r.h.al = static_cast<uint8_t>(s[i]);
        r.h.bh = 0;
        r.h.bl = static_cast<uint8_t>(colour);
        r.x.cx = 1;
        pc::int86(0x10, &r, &r);
    }
}

pc::REGS mouse(uint16_t fn) {
    pc::REGS r{};
    r.x.ax = fn;
    pc::int86(0x33, &r, &r);
    return r;
}

}  // namespace

int main() {
    pc::boot();
    if (pc::_setvideomode(pc::_VRES16COLOR) == 0) {
        std::fputs("No 640 x 480 colour mode\n", stderr);
        return 1;
    }
    pc::_setcolor(11);
    pc::_rectangle(pc::_GBORDER, 4, 4, 635, 475);
    put_text(2, 29, "DOS Directory Assistance", 15);
    put_text(4, 4, "Press a key or click; ESC ends.", 14);
    const bool has_mouse = mouse(0).x.ax != 0;
    if (has_mouse) mouse(1);

    char line[64];
    for (;;) {
        if (pc::kbhit()) {
            const int c = pc::getch();
            if (c == 27) break;
            if (c == 0) std::snprintf(line, sizeof line, "Key: 0 %02Xh    ", pc::getch());
            else std::snprintf(line, sizeof line, "Key: %d       ", c);
            put_text(6, 4, line, 14);
        } else if (has_mouse) {
            const pc::REGS m = mouse(3);
            if (m.x.bx != 0) {
                std::snprintf(line, sizeof line, "Click: row %d col %d buttons %d   ",
                              m.x.dx / 16 + 1, m.x.cx / 8 + 1, m.x.bx);
                put_text(7, 4, line, 14);
            }
        }
    }
    if (has_mouse) mouse(2);
    pc::_setvideomode(pc::_DEFAULTMODE);
    return 0;
}
