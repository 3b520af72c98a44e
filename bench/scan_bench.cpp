// SPDX-License-Identifier: MIT
// The directory tree scan of a whole drive: a tree of exactly 191 directories
// (a full list), and two trees of about 5,000, where the scan stops once the
// list is full and should cost about as much as the full list.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dirassist.h"
#include "dos/machine.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

struct DriveTree {
    support::TempDir tmp{"scanbench"};
    std::string root = tmp.path();
    int dirs = 0;
    void dir(const std::string& rel) {
        fs::create_directories(root + "/" + rel);
    }
    // Old time stamps everywhere, so that the DOS layer may keep its listings
    // between scans, as it does for a tree nobody is changing.
    void age() {
        struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
        for (auto& e : fs::recursive_directory_iterator(root)) {
            ::utimes(e.path().c_str(), past);
            ++dirs;
        }
        ::utimes(root.c_str(), past);
    }
    void install() const {
        pc::dos::Config cfg;
        cfg.drives[2] = root;
        cfg.start_dir = root;
        pc::dos::install_machine(std::make_unique<pc::dos::Machine>(cfg));
        dos_dir[0] = 0;
        SetDosEnv();
    }
};

// A directory name: a letter and a number. Built by appending, so that an
// optimised build has no string insertion for GCC's overlap warning to
// misread.
std::string part(const char* letter, int n) {
    std::string s = letter;
    s += std::to_string(n);
    return s;
}

// Names joined with slashes.
std::string path(std::initializer_list<std::string> names) {
    std::string s;
    for (const std::string& n : names) {
        if (!s.empty()) s += '/';
        s += n;
    }
    return s;
}

// Levels of 5, 75, 75 and 35 directories: 190 and the root.
void make_full(DriveTree& t) {
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 15; ++b) {
            const int n = a * 15 + b;
            std::string p = path({part("A", a), part("B", b), part("C", n)});
            if (n < 35) {
                p += '/';
                p += part("D", n);
            }
            t.dir(p);
        }
}

// 50 directories with 99 each: the second level is far beyond 75.
void make_wide(DriveTree& t) {
    for (int a = 0; a < 50; ++a)
        for (int b = 0; b < 99; ++b) t.dir(path({part("T", a), part("S", b)}));
}

// 50, then 70, then 70 under each of those: the list fills on the third level.
void make_deep(DriveTree& t) {
    for (int a = 0; a < 50; ++a) t.dir(part("T", a));
    for (int a = 0; a < 35; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 70; ++c)
                t.dir(path({part("T", a), part("U", b), part("V", c)}));
}

// The scan's note on what it left out goes to the host's error stream; it
// is kept out of the figures.
struct QuietStderr {
    int saved = ::dup(2);
    QuietStderr() {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietStderr() {
        ::dup2(saved, 2);
        ::close(saved);
    }
};

void scan(benchmark::State& state, void (*make)(DriveTree&)) {
    DriveTree t;
    make(t);
    t.age();
    t.install();
    QuietStderr quiet;
    for (auto _ : state) {
        SetDosPath("C:\\*.*");
        benchmark::DoNotOptimize(filepath);
    }
    state.counters["tree"] = t.dirs + 1;
    state.counters["listed"] = show_num;
    state.counters["dropped"] = scan_dropped;
}

// The first scan of a machine: every directory opened, watched and read.
// A fresh machine for each (made and let go outside the figure).
void BM_ScanFullList191First(benchmark::State& state) {
    DriveTree t;
    make_full(t);
    t.age();
    QuietStderr quiet;
    for (auto _ : state) {
        state.PauseTiming();
        t.install();
        state.ResumeTiming();
        SetDosPath("C:\\*.*");
        benchmark::DoNotOptimize(filepath);
    }
    state.counters["listed"] = show_num;
}

void BM_ScanFullList191(benchmark::State& s) { scan(s, make_full); }
void BM_ScanWideTree5000(benchmark::State& s) { scan(s, make_wide); }
void BM_ScanDeepTree5000(benchmark::State& s) { scan(s, make_deep); }

// The directory list's watch of a full list, as the program sets it after
// each scan: every directory of the list looked up and watched (the watches
// are the scan's own, so that this is the lookups and the list's records).
void BM_WatchFullList191(benchmark::State& state) {
    DriveTree t;
    make_full(t);
    t.age();
    t.install();
    QuietStderr quiet;
    SetDosPath("C:\\*.*");
    std::vector<std::string> list;
    for (int i = 0; i < FILEPATH_SORTED && filepath[i][0] != '{'; ++i) {
        std::string p(filepath[i], strnlen(filepath[i], PATH_LEN));
        p.erase(p.find_last_not_of(' ') + 1);
        list.push_back(p);
    }
    auto& m = pc::dos::machine();
    for (auto _ : state) m.watch_dirs(list);
    state.counters["listed"] = static_cast<double>(list.size());
}

// One lookup of a directory three levels down whose steps are all known
// (the change of directory a scan makes before each search).
void BM_LookupThreeLevelsDown(benchmark::State& state) {
    DriveTree t;
    make_full(t);
    t.age();
    t.install();
    auto& m = pc::dos::machine();
    m.chdir("C:\\A0\\B3\\C3");
    for (auto _ : state) benchmark::DoNotOptimize(m.chdir("C:\\A0\\B3\\C3"));
}

BENCHMARK(BM_ScanFullList191)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanFullList191First)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanWideTree5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanDeepTree5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatchFullList191)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupThreeLevelsDown);

}  // namespace
