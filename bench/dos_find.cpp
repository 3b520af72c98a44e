// Find-first/next over a directory of 5000 files, with a get-attributes call
// per name found, as the file search does.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dos/machine.h"

namespace {

struct BigDir {
    std::string root;
    BigDir() {
        char tmpl[] = "/tmp/dosbench-XXXXXX";
        root = ::mkdtemp(tmpl);
        std::filesystem::create_directory(root + "/BIG");
        for (int i = 0; i < 5000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/BIG/F%05d.DAT", i);
            if (FILE* f = std::fopen((root + name).c_str(), "w")) std::fclose(f);
        }
        // An old directory, so that its listing may be kept between calls.
        struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimes((root + "/BIG").c_str(), past);
    }
    ~BigDir() { std::filesystem::remove_all(root); }
};

void FindAndGetAttributes(benchmark::State& state) {
    static BigDir dir;
    pc::dos::Config cfg;
    cfg.drives[2] = dir.root;
    cfg.start_dir = dir.root;
    pc::dos::Machine m(cfg);
    m.chdir("\\BIG");
    uint8_t dta[64];
    long found = 0;
    for (auto _ : state) {
        for (auto e = m.find_first("*.*", 0x27, dta); e == pc::dos::Err::None; e = m.find_next(dta)) {
            auto a = m.get_attr(reinterpret_cast<char*>(dta + pc::dos::kDtaName));
            benchmark::DoNotOptimize(a);
            ++found;
        }
    }
    state.counters["files"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsRate);
    state.counters["per_pass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(FindAndGetAttributes)->Unit(benchmark::kMillisecond);

}  // namespace
