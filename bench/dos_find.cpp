// SPDX-License-Identifier: MIT
// Find-first/next over a directory of 5000 files, with a get-attributes call
// per name found, as the file search does; the same in a directory changed a
// moment ago; and the removal of 299 files from such a directory, as the
// file removal does after a search.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dos/machine.h"
#include "support/tempdir.h"

namespace {

constexpr int kFiles = 5000;

std::string file_name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    return name;
}

struct BigDir {
    support::TempDir tmp{"dosbench"};
    std::string root = tmp.path();
    explicit BigDir(bool old) {
        std::filesystem::create_directory(root + "/BIG");
        for (int i = 0; i < kFiles; ++i) make(i);
        // An old directory, so that its listing may be kept between calls.
        if (old) age();
    }
    void make(int i) const {
        if (FILE* f = std::fopen((root + "/BIG/" + file_name(i)).c_str(), "w")) std::fclose(f);
    }
    void age() const {
        struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimes((root + "/BIG").c_str(), past);
    }
    void touch() const { ::utimes((root + "/BIG").c_str(), nullptr); }
    pc::dos::Config config() const {
        pc::dos::Config cfg;
        cfg.drives[2] = root;
        cfg.start_dir = root;
        return cfg;
    }
};

void find_and_get_attributes(benchmark::State& state, const BigDir& dir, bool fresh) {
    pc::dos::Machine m(dir.config());
    m.chdir("\\BIG");
    uint8_t dta[64];
    long found = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            dir.touch();
            state.ResumeTiming();
        }
        int n = 0;
        for (auto e = m.find_first("*.*", 0x27, dta); e == pc::dos::Err::None && n < 300;
             e = m.find_next(dta), ++n) {
            auto a = m.get_attr(reinterpret_cast<char*>(dta + pc::dos::kDtaName));
            benchmark::DoNotOptimize(a);
            ++found;
        }
    }
    state.counters["files"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsRate);
}

void FindAndGetAttributes(benchmark::State& state) {
    static BigDir dir(true);
    find_and_get_attributes(state, dir, false);
}
BENCHMARK(FindAndGetAttributes)->Unit(benchmark::kMillisecond);

// The first 300 names of a directory whose time stamp is recent.
void FindAndGetAttributesChangedDir(benchmark::State& state) {
    static BigDir dir(false);
    find_and_get_attributes(state, dir, true);
}
BENCHMARK(FindAndGetAttributesChangedDir)->Unit(benchmark::kMillisecond);

void Remove299Files(benchmark::State& state) {
    static BigDir dir(true);
    pc::dos::Machine m(dir.config());
    m.chdir("\\BIG");
    long removed = 0;
    for (auto _ : state) {
        for (int i = 0; i < 299; ++i)
            removed += m.unlink("C:\\BIG\\" + file_name(i)) == pc::dos::Err::None;
        state.PauseTiming();
        for (int i = 0; i < 299; ++i) dir.make(i);
        state.ResumeTiming();
    }
    state.counters["files"] = benchmark::Counter(static_cast<double>(removed), benchmark::Counter::kIsRate);
}
BENCHMARK(Remove299Files)->Unit(benchmark::kMillisecond);

}  // namespace
