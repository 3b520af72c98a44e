// SPDX-License-Identifier: MIT
// The colour configuration file reader on any 512 bytes (shorter files end
// the program by design): the mode and the 16 colours are read from their
// fixed positions, converted, and handed to the adapter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "dirassist.h"
#include "dos/machine.h"
#include "support/tree.h"

namespace {

const std::string& work_dir() {
    static const dostest::Tree tree;  // removed at exit
    static const std::string d = tree.path();
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string block(reinterpret_cast<const char*>(data), size < 512 ? size : 512);
    block.resize(512, ' ');
    std::ofstream(work_dir() + "/qvcfig.cfg", std::ios::binary | std::ios::trunc) << block;
    pc::dos::Config cfg;
    cfg.drives[2] = work_dir();
    cfg.start_dir = work_dir();
    pc::dos::install_machine(std::make_unique<pc::dos::Machine>(cfg));
    GetVideoMode();
    for (int k = 0; k < 16; ++k)
        if (nc[k] < -99999999 || nc[k] > 99999999) std::abort();  // eight characters at most
    pc::dos::install_machine(nullptr);
    return 0;
}
