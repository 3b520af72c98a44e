// SPDX-License-Identifier: MIT
// Small readers of the adapter's pixels for the video tests.
#pragma once
#include <cstdint>

#include "video/adapter.h"

namespace videotest {

struct Box {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // empty when x2 < x1
    bool operator==(const Box&) const = default;
};

// Number of pixels of `value`, and the smallest box holding all of them.
inline int count(const pc::video::Adapter& a, uint8_t value, Box* box = nullptr) {
    int n = 0;
    Box b{a.width(), a.height(), -1, -1};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) == value) {
                ++n;
                b.x1 = x < b.x1 ? x : b.x1;
                b.y1 = y < b.y1 ? y : b.y1;
                b.x2 = x > b.x2 ? x : b.x2;
                b.y2 = y > b.y2 ? y : b.y2;
            }
    if (box) *box = n ? b : Box{};
    return n;
}

// The glyph rows that cell (col, row) shows in `value`: bit 7 = leftmost.
inline uint8_t cell_row(const pc::video::Adapter& a, int col, int row, int line, uint8_t value) {
    const int y = row * a.mode().cell_height + line;
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x)
        if (a.pixel(col * 8 + x, y) == value) bits |= static_cast<uint8_t>(0x80 >> x);
    return bits;
}

// One video BIOS call on adapter a; returns the registers it hands back.
inline pc::REGS call(pc::video::Adapter& a, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                     uint16_t dx = 0) {
    pc::REGS in{}, out{};
    in.x.ax = ax;
    in.x.bx = bx;
    in.x.cx = cx;
    in.x.dx = dx;
    out = in;
    pc::SREGS seg;
    a.int10(in, out, seg);
    return out;
}

}  // namespace videotest
