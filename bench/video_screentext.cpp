// Reading a full 80 x 30 screen of framed text back, and drawing it.
#include <benchmark/benchmark.h>

#include "pc/graph.h"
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

}  // namespace
