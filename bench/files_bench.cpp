// SPDX-License-Identifier: MIT
// The file functions on a full file list: the search of a directory of 299
// files (find, ordered insertion, the first page), the listing lines with
// their dates, and the removal of all 299 with the list redrawn after each.
#include <benchmark/benchmark.h>
#include <sys/time.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dirassist.h"
#include "dos/machine.h"
#include "video/adapter.h"
#include "support/globals.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

struct FileDrive {
    support::TempDir tmp{"filesbench"};
    std::string root = tmp.path();
    FileDrive() {
        pc::dos::Config cfg;
        cfg.drives[2] = root;
        cfg.start_dir = root;
        pc::dos::install_machine(std::make_unique<pc::dos::Machine>(cfg));
        progtest::reset_globals(false);
        dos_dir[0] = 0;
        SetDosEnv();
    }
    // 299 files in reverse name order, so that every insertion walks the list.
    void fill() const {
        for (int i = 298; i >= 0; --i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%05d.DAT", i);
            std::ofstream(root + "/" + name) << std::string(static_cast<std::size_t>(i) * 7, 'x');
        }
    }
    void search() const {
        std::strcpy(dir_path, "C:\\");
        pc::_chdrive(3);
        FuncFile("*.*");
    }
};

void BM_SearchOf299Files(benchmark::State& state) {
    FileDrive d;
    d.fill();
    for (auto _ : state) d.search();
    state.counters["listed"] = show_num + 1;
}

void BM_ListingLinesOf299Files(benchmark::State& state) {
    FileDrive d;
    d.fill();
    for (auto _ : state) {
        state.PauseTiming();
        d.search();
        state.ResumeTiming();
        dos_func_code[0] = '7';
        dir_switch = 3;
        ShowDir();
    }
}

void BM_RemovalOf299Files(benchmark::State& state) {
    FileDrive d;
    for (auto _ : state) {
        state.PauseTiming();
        d.fill();
        d.search();
        for (int16_t r = 0; r <= show_num && r < SHOW_ENTRIES; ++r) {
            int16_t last = 0;
            StrTerm(showarr[r], PATH_LEN, &last);
        }
        std::strcpy(dr_spec, "C:");
        StrBlank(search_dir, 1, PATH_LEN);
        StrBlank(sub_dir, 1, PATH_LEN);
        fr_drive = 3;
        state.ResumeTiming();
        RemoveFile();
    }
}

BENCHMARK(BM_SearchOf299Files)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingLinesOf299Files)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemovalOf299Files)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
