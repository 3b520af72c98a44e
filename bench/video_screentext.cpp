// SPDX-License-Identifier: MIT
// Reading a full 80 x 30 screen of framed text back, and drawing it.
#include <benchmark/benchmark.h>

#include "pc/graph.h"
#include "hooks.h"
#include "pc/regs.h"
#include "video/adapter.h"
#include "video/screentext.h"

namespace {

void fill_screen(pc::video::Adapter& a) {
    a.set_mode(18);
    for (int row = 0; row < 30; ++row) {
        a.set_cursor(0, 0, row);
        a.write_char(static_cast<uint8_t>('A' + row % 26), static_cast<uint8_t>(9 + row % 7), 0, 80);
    }
    a.setcolor(11);
    for (int row = 0; row < 30; row += 2) a.rectangle(pc::_GBORDER, 6, 16 * row, 600, 16 * row + 14);
}

void BM_ScreenTextFullScreen(benchmark::State& state) {
    pc::video::Adapter a(pc::video::AdapterKind::vga);
    fill_screen(a);
    for (auto _ : state) benchmark::DoNotOptimize(pc::video::screen_text(a));
}
BENCHMARK(BM_ScreenTextFullScreen)->Unit(benchmark::kMillisecond);

void BM_WriteCharFullScreen(benchmark::State& state) {
    pc::video::Adapter a(pc::video::AdapterKind::vga);
    a.set_mode(18);
    for (auto _ : state) {
        a.set_cursor(0, 0, 0);
        a.write_char('W', 14, 0, 80 * 30);
    }
}
BENCHMARK(BM_WriteCharFullScreen)->Unit(benchmark::kMicrosecond);

// A full 80 x 30 screen written as the program writes its lists: through
// the video BIOS, one character (09h) and one cursor move (02h) at a time.
// `shown`: every cell changes from one screen to the next, and the display
// takes the picture after each, so that every glyph is drawn.
void bios_screens(benchmark::State& state, bool shown) {
    pc::_setvideomode(18);
    int screen = 0;
    for (auto _ : state) {
        ++screen;
        for (int row = 0; row < 30; ++row) {
            for (int col = 0; col < 80; ++col) {
                pc::REGS r{};
                r.h.ah = 0x09;
                r.h.al = static_cast<uint8_t>('A' + (col + (shown ? screen : 0)) % 26);
                r.h.bl = 14;
                r.x.cx = 1;
                pc::int86(0x10, &r, &r);
                r = pc::REGS{};
                r.h.ah = 0x02;
                r.h.dl = static_cast<uint8_t>(col + 1);
                r.h.dh = static_cast<uint8_t>(row);
                pc::int86(0x10, &r, &r);
            }
        }
        if (shown) benchmark::DoNotOptimize(pc::hooks::frame().pixels);
    }
    pc::_setvideomode(pc::_DEFAULTMODE);
}
void BM_BiosCharAndCursorFullScreen(benchmark::State& state) { bios_screens(state, false); }
BENCHMARK(BM_BiosCharAndCursorFullScreen)->Unit(benchmark::kMicrosecond);
void BM_BiosCharAndCursorFullScreenShown(benchmark::State& state) { bios_screens(state, true); }
BENCHMARK(BM_BiosCharAndCursorFullScreenShown)->Unit(benchmark::kMicrosecond);

}  // namespace
