// SPDX-License-Identifier: MIT
// The DOS path calls (chdir, find, open, create, mkdir, rename, unlink,
// rmdir, attributes, read, write) in any order and with any paths, on a
// drive full of links leading out: `..` links, absolute and relative links
// to an outside directory and file, dangling links, links to the drive's own
// trash. After every call no open descriptor of the process may point into
// the outside tree, and after every input the outside tree must be exactly
// as it was made.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "dos/machine.h"
#include "support/tree.h"

using namespace pc::dos;

namespace {

dostest::Tree& tree() {
    static dostest::Tree t;
    return t;
}

std::map<std::string, std::string>& outside_as_made() {
    static std::map<std::string, std::string> m;
    return m;
}

void make_drive(const dostest::Tree& t) {
    std::error_code ec;
    for (const char* d : {"c", "d", "data"}) std::filesystem::remove_all(t.path(d), ec);
    t.dir("d");
    const std::string vol = ".Trash-" + std::to_string(::geteuid());
    dostest::make_links_out(t);
    t.file("c/Long File Name.text", "long");
    t.file("c/" + vol + "/info/OLD.TXT.trashinfo", "[Trash Info]\nPath=OLD.TXT\n");
    t.file("c/" + vol + "/files/OLD.TXT", "old");
    t.link("../../outside/ODIR", "c/SUB/OUT2");
    t.link(vol + "/info", "c/TI");
    t.link("../" + vol + "/files", "c/SUB/TF");
}

// Every open descriptor of the process that names a path in the outside tree.
void check_descriptors() {
    const std::string outside = tree().path("outside");
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = 0;
        const std::string t = target;
        if (t == outside || t.compare(0, outside.size() + 1, outside + "/") == 0) {
            std::fprintf(stderr, "descriptor %s is open on %s\n", e->d_name, target);
            std::abort();
        }
    }
    ::closedir(d);
}

// Reads the input: ops, each with paths made of raw characters and words.
class Reader {
public:
    Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool more() const { return at_ < n_; }
    uint8_t byte() { return at_ < n_ ? p_[at_++] : 0; }
    std::string path() {
        static const char* const words[] = {
            "\\", "..", ".", "OUT", "ABS", "OUTF.TXT", "UP", "IN", "SUB", "BACK", "REAL.TXT",
            "*.*", "C:", "D:", "SECRET.TXT", "ODIR", "INF.TXT", "DANG.TXT", "NEW.TXT",
            "LONGFI~1.TEX", "OUT2", "TI", "TF", "OLD.TXT", "OLDTXT~1.TRA", "/", "*", "?",
            ".TRASH-0", "FILES", "INFO", "Long File Name.text", "C:\\", "\\\\", "X"};
        constexpr std::size_t kWords = sizeof words / sizeof words[0];
        std::string s;
        for (int len = byte() % 24; len > 0 && more(); --len) {
            const uint8_t b = byte();
            if (b < 0x80) s += static_cast<char>(b);
            else s += words[(b - 0x80) % kWords];
        }
        return s;
    }

private:
    const uint8_t* p_;
    std::size_t n_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dostest::Tree& t = tree();
    t.file("outside/SECRET.TXT", "secret");
    t.file("outside/ODIR/INNER.TXT", "inner");
    ::setenv("XDG_DATA_HOME", t.path("data").c_str(), 1);
    outside_as_made() = t.contents("outside");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    dostest::Tree& t = tree();
    make_drive(t);
    Reader in(data, size);
    Config cfg;
    cfg.drives[2] = t.path("c");
    cfg.drives[3] = t.path("d");
    cfg.start_dir = t.path("c");
    cfg.trash = in.byte() & 1;
    {
        Machine m(cfg);
        uint8_t dta[64] = {};
        int last = -1;  // the last handle opened
        char buf[256] = {};
        for (int ops = 0; in.more() && ops < 64; ++ops) {
            const uint8_t op = in.byte();
            switch (op % 15) {
            case 0: m.chdir(in.path()); break;
            case 1: {
                const uint16_t mask = in.byte();
                for (Err e = m.find_first(in.path(), mask, dta); e == Err::None && ops < 200; ++ops)
                    e = m.find_next(dta);
                break;
            }
            case 2: case 3: {
                auto r = op % 15 == 2 ? m.open(in.path(), in.byte()) : m.create(in.path(), in.byte());
                if (r.ok()) last = r.value;
                break;
            }
            case 4: { auto r = m.create_new(in.path(), in.byte()); if (r.ok()) last = r.value; break; }
            case 5: m.mkdir(in.path()); break;
            case 6: { const std::string a = in.path(); m.rename(a, in.path()); break; }
            case 7: m.unlink(in.path()); break;
            case 8: m.rmdir(in.path()); break;
            case 9: m.get_attr(in.path()); break;
            case 10: if (last >= 0) m.write(static_cast<uint16_t>(last), buf, in.byte()); break;
            case 11: if (last >= 0) m.read(static_cast<uint16_t>(last), buf, in.byte()); break;
            case 12: if (last >= 0) m.close(static_cast<uint16_t>(last)); last = -1; break;
            case 13: m.select_drive(in.byte() % 27); break;
            case 14: m.disk_free(in.byte() % 27); break;
            }
            check_descriptors();
        }
        for (uint16_t h = 5; h < kHandles; ++h) m.close(h);
    }
    if (t.contents("outside") != outside_as_made()) {
        std::fprintf(stderr, "the outside tree changed\n");
        std::abort();
    }
    return 0;
}
