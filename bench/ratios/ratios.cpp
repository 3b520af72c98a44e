// SPDX-License-Identifier: MIT
// Start-up, listing, erase and memory figures of the program, each printed as
// a ratio against its floor: the same work done with the system calls that
// find, stat, rm and a trash move make, measured in the same run on the same
// temporary tree, so that the ratios hold on a noisy machine.
//
// Whole-process figures run the real program headless with a script and are
// the median of several runs, the program and its floors taken in turn. The
// listing and the erases run in this process through the program's own
// operations, on the in-process harness.
//
// The terminal display's figures run the real program on a pseudo-terminal
// of this benchmark's own, against the headless start-up on the same tree
// and against `less` stepping through a file on the same terminal.
//
//   bench_ratios [RUNS [CASE]]    RUNS per figure, 9 unless given (25 at least
//                                 for figures of a few milliseconds); only
//                                 the figures whose name holds CASE when given
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int runs = 9;
std::string only;  // the figures whose name holds this ("": all)
bool wanted(const char* what) { return std::string(what).find(only) != std::string::npos; }
std::string home;  // a temporary HOME, so that erased files never reach the user's trash

// ---------------------------------------------------------------- trees

std::string file_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    return name;
}

// Files 0 to count-1 in the host directory dir, empty.
void make_files(const std::string& dir, int count) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        const int fd = ::open((dir + "/" + file_name(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// `dirs` directories (the root among them) of `files` files each, every
// level within the 75 directories the scan reads below: up to 76 are the
// root and its sub directories; 191 are levels of 5, 75, 75 and 35.
void make_tree(const std::string& root, int dirs, int files) {
    std::vector<std::string> paths{root};
    if (dirs <= 76) {
        for (int d = 1; d < dirs; ++d) paths.push_back(root + "/D" + std::to_string(d));
    } else {
        for (int a = 0; a < 5; ++a) {
            const std::string top = root + "/A" + std::to_string(a);
            paths.push_back(top);
            for (int b = 0; b < 15; ++b) {
                const int n = a * 15 + b;
                const std::string mid = top + "/B" + std::to_string(b), low = mid + "/C" + std::to_string(n);
                paths.push_back(mid);
                paths.push_back(low);
                if (n < 35) paths.push_back(low + "/D" + std::to_string(n));
            }
        }
    }
    for (const auto& p : paths) make_files(p, files);
}

// ---------------------------------------------------------------- timing

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each measure once unrecorded (caches warm), then `runs` rounds taking every
// measure in turn; the median of each. A figure of a few milliseconds moves
// by several per cent between two runs of 9 rounds on a shared machine
// (other guests, clock changes): where every measure took less than
// kShortMs, at least kShortRounds rounds are taken (a fraction of a second).
constexpr double kShortMs = 20;
constexpr int kShortRounds = 25;
std::vector<double> medians(const std::vector<std::function<double()>>& measures) {
    // What the tree's making, or the rows and runs before, left to write
    // reaches the disk first, not during the measures.
    ::sync();
    std::vector<std::vector<double>> got(measures.size());
    bool short_measures = true;
    for (const auto& m : measures) short_measures = m() < kShortMs && short_measures;
    const int rounds = short_measures ? std::max(runs, kShortRounds) : runs;
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < measures.size(); ++i) got[i].push_back(measures[i]());
    std::vector<double> out;
    for (auto& g : got) out.push_back(median(g));
    return out;
}

// ---------------------------------------------------------------- processes

struct Run {
    double ms = 0;
    int status = -1;
};

// Starts `argv` in `cwd` with `env` alone as its environment, standard
// streams on /dev/null, and waits for it: its wall time and status.
Run spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env) {
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    const auto t0 = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data()) == 0) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        r.ms = ms_since(t0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

// The program headless on drive C: = root, started there, the script being
// one ESC at the main screen.
// With a `launcher`, that command starts the program.
Run program_run(const std::string& root, const std::string& script, std::vector<std::string> launcher = {}) {
    std::vector<std::string> argv = std::move(launcher);
    argv.push_back(DIRASSIST_BINARY);
    Run r = spawn(argv, root,
                  {"HOME=" + home, "DIRASSIST_DRIVE_C=" + root, "DIRASSIST_SCRIPT=" + script, "DIRASSIST_TRASH=off"});
    if (r.status != 0) std::fprintf(stderr, "bench_ratios: dirassist ended with status %d\n", r.status);
    return r;
}

// ---------------------------------------------------------------- floors

long getdents(int fd, char* buf, std::size_t size) { return ::syscall(SYS_getdents64, fd, buf, size); }

struct Dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Every entry of the open directory fd but . and .., with its d_type.
template <class F>
void each_entry(int fd, F&& f) {
    // One buffer per directory being read: a walk reads the next one
    // before this one is done.
    alignas(8) char buf[32768];
    for (long n; (n = getdents(fd, buf, sizeof buf)) > 0;)
        for (long off = 0; off < n;) {
            const auto* e = reinterpret_cast<const Dirent64*>(buf + off);
            off += e->d_reclen;
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) f(e->d_name, e->d_type);
        }
}

// What `find ROOT -type d` does: open every directory, read its entries, go
// into those d_type calls directories (a stat only where it cannot tell).
int walk_dirs(int fd) {
    int dirs = 1;
    each_entry(fd, [&](const char* name, unsigned char type) {
        struct ::stat st;
        if (type == DT_UNKNOWN && (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))) return;
        if (type != DT_UNKNOWN && type != DT_DIR) return;
        const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) return;
        dirs += walk_dirs(sub);
        ::close(sub);
    });
    return dirs;
}

double walk_ms(const std::string& root) {
    const auto t0 = Clock::now();
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    walk_dirs(fd);
    ::close(fd);
    return ms_since(t0);
}

// A listing as `find DIR -printf '%s %t'` makes it: the directory read, one
// stat per entry.
double stat_each_ms(const std::string& dir) {
    const auto t0 = Clock::now();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    each_entry(fd, [&](const char* name, unsigned char) {
        struct ::stat st;
        ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW);
    });
    ::close(fd);
    return ms_since(t0);
}

// `rm` of files 0 to count-1: a stat and an unlink per file.
double rm_ms(const std::string& dir, int count) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string name = file_name(i);
        struct ::stat st;
        ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        ::unlinkat(fd, name.c_str(), 0);
    }
    const double ms = ms_since(t0);
    ::close(fd);
    return ms;
}

std::string trash_dir() { return home + "/.local/share/Trash"; }

// A trash move of files 0 to count-1 into the home trash: a stat of the
// file, its .trashinfo record created exclusively, written and synced, the
// info directory synced, the file renamed into the trash's files and that
// directory synced (the order that keeps a trashed file with its record
// across a power cut).
double trash_move_ms(const std::string& dir, int count) {
    fs::create_directories(trash_dir() + "/files");
    fs::create_directories(trash_dir() + "/info");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int info = ::open((trash_dir() + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int files = ::open((trash_dir() + "/files").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string name = file_name(i);
        struct ::stat st;
        ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        const std::string record = "[Trash Info]\nPath=" + dir + "/" + name + "\nDeletionDate=2026-01-01T00:00:00\n";
        const int rec = ::openat(info, (name + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (rec >= 0) {
            if (::write(rec, record.data(), record.size()) < 0) std::perror("bench_ratios: trash record");
            ::fsync(rec);
            ::close(rec);
        }
        ::fsync(info);
        ::renameat(fd, name.c_str(), files, name.c_str());
        ::fsync(files);
    }
    const double ms = ms_since(t0);
    for (int f : {fd, info, files}) ::close(f);
    return ms;
}

void empty_trash() {
    std::error_code ec;
    fs::remove_all(trash_dir(), ec);
}

// ---------------------------------------------------------------- the program in process

// dir_path := "C:\BIG", the drive C: current, as the prompts leave it.
void at_big() {
    std::strcpy(dir_path, "C:\\BIG");
    pc::_chdrive(3);
}

// What "7=File Directory" does once its prompts are answered: the search,
// the space figure, the listing lines and the first page.
double listing_ms() {
    const auto t0 = Clock::now();
    at_big();
    dos_func_code[0] = '7';
    dir_bytes = 0;
    FuncFile("*.*");
    CopySizeRebuild(3, &from_copy_bytes);
    dir_switch = 3;
    ShowDir();
    return ms_since(t0);
}

// "5=Erase A File" after its confirmation: the search (not timed), then the
// removal of every file in the list.
double erase_ms() {
    at_big();
    dos_func_code[0] = '5';
    FuncFile("*.*");
    for (int16_t r = 0; r <= show_num && r < SHOW_ENTRIES; ++r) {
        int16_t last = 0;
        StrTerm(showarr[r], PATH_LEN, &last);
    }
    std::strcpy(dr_spec, "C:");
    StrBlank(search_dir, 1, PATH_LEN);
    std::memcpy(search_dir, "BIG", 3);
    StrBlank(sub_dir, 1, PATH_LEN);
    fr_drive = 3;
    // The files beyond the list's rows are not counted as left, as when the
    // user marked the files to go: no count waits for a key.
    files_unlisted = 0;
    const auto t0 = Clock::now();
    RemoveFile();
    return ms_since(t0);
}

// The same files deleted through DOS alone, without the erase's screen: the
// DOS layer's own part of the erase.
double dos_deletes_ms() {
    at_big();
    const auto t0 = Clock::now();
    for (int i = 0; i < 299; ++i) pc::remove(("C:\\BIG\\" + file_name(i)).c_str());
    return ms_since(t0);
}

// The session's machine again, with the trash on or off.
void install_machine(const progtest::Session& s, bool trash) {
    pc::dos::Config cfg;
    cfg.drives[2] = s.tree().path("c");
    cfg.drives[3] = s.tree().path("d");
    cfg.start_dir = s.tree().path("c");
    cfg.trash = trash;
    pc::dos::install_machine(std::make_unique<pc::dos::Machine>(cfg));
    dos_dir[0] = 0;
    SetDosEnv();
}

// ---------------------------------------------------------------- the table

void row(const char* what, const std::string& now, const char* floor, const std::string& floor_figure, double ratio,
         const char* target) {
    std::printf("%-46s %11s   %-36s %11s %7.1fx   %s\n", what, now.c_str(), floor, floor_figure.c_str(), ratio, target);
    std::fflush(stdout);
}

// A figure as text in the given printf format.
std::string figure(const char* format, double v) {
    char t[32];
    std::snprintf(t, sizeof t, format, v);
    return t;
}

std::string ms(double v) { return figure("%.2f ms", v); }

std::string mb(double v) { return figure("%.1f MB", v); }

std::string write_script(const dostest::Tree& t) {
    const std::string path = t.path("script");
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("key ESC\n", f);
    std::fclose(f);
    return path;
}

// Start-up and ESC on a tree of `dirs` directories of `files` files each,
// against the walk of its directories in this process and `find -type d`.
// Whether the temporary directory has room for `files` more files (inodes
// and blocks), said when it has not.
bool room_for(const char* what, long long files) {
    struct ::statvfs sv;
    const std::string tmp = std::filesystem::temp_directory_path();
    if (::statvfs(tmp.c_str(), &sv) != 0) return true;
    const bool inodes = sv.f_files == 0 || static_cast<long long>(sv.f_favail) > files + 1000;
    const bool blocks = static_cast<long double>(sv.f_bavail) * sv.f_frsize > files * 4096.0L;
    if (inodes && blocks) return true;
    std::printf("%-46s   not run: %s has no room for %lld files\n", what, tmp.c_str(), files);
    return false;
}

void start_up(const char* what, int dirs, int files, const char* target = "<= 2x") {
    if (!wanted(what)) return;
    if (!room_for(what, static_cast<long long>(dirs) * files)) return;
    dostest::Tree t;
    const std::string script = write_script(t);
    const std::string root = t.path("c");
    make_tree(root, dirs, files);
    const auto m = medians({[&] { return program_run(root, script).ms; }, [&] { return walk_ms(root); },
                            [&] {
                                return spawn({"/usr/bin/find", root, "-type", "d"}, root, {}).ms;
                            }});
    row(what, ms(m[0]), "walk of directories (in-process)", ms(m[1]), m[0] / m[1], "");
    row("", "", "find ROOT -type d (process)", ms(m[2]), m[0] / m[2], target);
}

void empty_drive() {
    if (!wanted("start-up and ESC, empty drive")) return;
    dostest::Tree t;
    const std::string script = write_script(t);
    const std::string root = t.path("c");
    t.dir("c");
    const auto m =
        medians({[&] { return program_run(root, script).ms; }, [&] { return spawn({"/bin/true"}, root, {}).ms; }});
    row("start-up and ESC, empty drive", ms(m[0]), "/bin/true (process)", ms(m[1]), m[0] / m[1], "<= 4x");
}

// A child's peak RSS counts this process's pages until it has replaced
// them, so both processes are started and measured by the small peak
// program, which writes the figure to a file.
// Files of long names (each gets a generated 8.3 name), 0 to count-1.
void make_long_named_files(const std::string& dir, int count) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "a document with a long name, number %06d.text", i);
        const int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// Peak RSS of the headless start-up and ESC; against find's on the same
// tree when `against_find`, else against /bin/true's with `target`.
void peak_rss(const char* what, int files, bool long_names = false, bool against_find = false,
              const char* target = "<= 12 MB") {
    if (!wanted(what)) return;
    if (!room_for(what, files)) return;
    dostest::Tree t;
    const std::string script = write_script(t);
    const std::string root = t.path("c");
    if (long_names) make_long_named_files(root, files);
    else make_files(root, files);
    const std::string out = t.path("peak");
    auto peak_mb = [&] {
        std::FILE* f = std::fopen(out.c_str(), "r");
        long kb = 0;
        if (!f || std::fscanf(f, "%ld", &kb) != 1) std::fprintf(stderr, "bench_ratios: no peak figure\n");
        if (f) std::fclose(f);
        return static_cast<double>(kb) / 1024.0;
    };
    program_run(root, script, {PEAK_BINARY, out});
    const double rss = peak_mb();
    if (against_find) {
        spawn({PEAK_BINARY, out, "/usr/bin/find", root, "-type", "d"}, root, {});
        const double base = peak_mb();
        row(what, mb(rss), "find ROOT -type d (process)", mb(base), rss / base, target);
        return;
    }
    spawn({PEAK_BINARY, out, "/bin/true"}, root, {});
    const double base = peak_mb();
    row(what, mb(rss), "/bin/true (process)", mb(base), rss / base, target);
}

void listing() {
    if (!wanted("\"7=File Directory\" listing")) return;
    progtest::Session s(false);
    const std::string big = s.tree().path("c/BIG");
    make_files(big, 5000);
    install_machine(s, false);
    struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimes(big.c_str(), past);
    auto m = medians({listing_ms, [&] { return stat_each_ms(big); }});
    if (show_num != 4999) std::fprintf(stderr, "bench_ratios: %d files found\n", show_num + 1);
    row("\"7=File Directory\" listing of 5,000 files", ms(m[0]), "one stat per file (in-process)", ms(m[1]),
        m[0] / m[1], "<= 1.5x");
    // The directory's time stamp moved a moment before every call.
    auto touched = [&](std::function<double()> f) {
        return [f, &big] {
            ::utimes(big.c_str(), nullptr);
            return f();
        };
    };
    m = medians({touched(listing_ms), touched([&] { return stat_each_ms(big); })});
    row("  the same, directory changed just before", ms(m[0]), "one stat per file (in-process)", ms(m[1]), m[0] / m[1],
        "<= 1.5x");
}

// Erase of the first 299 files of a directory of `files`, against `floor`
// on the same files in this process and against the `tool` process (rm,
// gio trash) given their names; the files are made again after every run.
// With `aged`, each run of the program is a fresh machine on the directory
// with its time stamp set long past, as one left unchanged for a while.
void erase(const char* what, int files, bool trash, const char* floor_name, double (*floor)(const std::string&, int),
           std::vector<std::string> tool, const char* target, bool aged = false, const char* floor_target = "") {
    if (!wanted(what)) return;
    progtest::Session s(false);
    const std::string big = s.tree().path("c/BIG");
    make_files(big, files);
    install_machine(s, trash);
    auto again = [&](double v) {
        const auto left = std::distance(fs::directory_iterator(big), fs::directory_iterator());
        if (left != files - 299)
            std::fprintf(stderr, "bench_ratios: %ld files left, not %d\n", long(left), files - 299);
        make_files(big, 299);
        empty_trash();
        return v;
    };
    auto age = [&] {
        if (!aged) return;
        install_machine(s, trash);
        struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimes(big.c_str(), past);
    };
    std::vector<std::function<double()>> measures{[&] {
                                                      age();
                                                      return again(erase_ms());
                                                  },
                                                  [&] { return again(floor(big, 299)); },
                                                  [&] { return again(dos_deletes_ms()); }};
    const bool with_tool = ::access(tool[0].c_str(), X_OK) == 0;
    std::string tool_name = tool[0].substr(tool[0].rfind('/') + 1) + (tool.size() > 1 ? " " + tool[1] : "");
    if (with_tool) {
        for (int i = 0; i < 299; ++i) tool.push_back(file_name(i));
        measures.push_back([&] { return again(spawn(tool, big, {"HOME=" + home}).ms); });
    }
    const auto m = medians(measures);
    row(what, ms(m[0]), floor_name, ms(m[1]), m[0] / m[1], floor_target);
    tool_name += " of the same (process)";
    if (with_tool)
        row("", "", tool_name.c_str(), ms(m[3]), m[0] / m[3], target);
    else
        std::printf("%-46s %11s   %s not installed: no figure\n", "", "", tool[0].c_str());
    row("  the deletes alone (DOS, no screen)", ms(m[2]), floor_name, ms(m[1]), m[2] / m[1], "");
}


// ---------------------------------------------------------------- a terminal of our own

// A process on a pseudo-terminal of 80 x 30 whose output this benchmark
// reads. Whether a screen is complete is told by the process itself: it has
// drawn something, nothing it wrote is left unread, and its main thread
// sleeps in a read or a wait for input. No figure depends on a pause in the
// output.
struct Pty {
    pid_t pid = -1;
    int fd = -1;
    std::string out;   // everything read so far
    long bytes = 0;    // bytes read so far
    bool ended = false;
};

Pty pty_start(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env) {
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 30;
    Pty p;
    p.pid = ::forkpty(&p.fd, nullptr, nullptr, &ws);
    if (p.pid == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    if (p.pid < 0) std::perror("bench_ratios: forkpty");
    else ::fcntl(p.fd, F_SETFL, ::fcntl(p.fd, F_GETFL) | O_NONBLOCK);
    return p;
}

// Reads what is there now; false when nothing was.
bool pty_drain(Pty& p) {
    bool got = false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(p.fd, buf, sizeof buf);
        if (n > 0) {
            p.out.append(buf, static_cast<std::size_t>(n));
            p.bytes += n;
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (n < 0 && errno != EAGAIN)) p.ended = true;  // EIO: the terminal's last user left
        return got;
    }
}

// The main thread of pid sleeps in a read or a wait for input (read, poll,
// select, ppoll, pselect6). /proc shows a system call's number only for a
// task that is not running.
bool waiting_for_input(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string first;
    if (!(in >> first) || first == "running") return false;
    const long nr = std::strtol(first.c_str(), nullptr, 10);
    if (nr != SYS_read && nr != SYS_poll && nr != SYS_select && nr != SYS_ppoll && nr != SYS_pselect6) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

// Reads until the process has written at least `at_least` bytes in all and
// then waits for input with all of it read. Between looks at the process the
// output is waited for with a short timeout, for the moment between its
// last write and its wait shows no event.
bool pty_settle(Pty& p, long at_least) {
    for (;;) {
        pty_drain(p);
        if (p.ended) return false;
        if (p.bytes >= at_least && waiting_for_input(p.pid)) {
            int left = 0;
            if (::ioctl(p.fd, FIONREAD, &left) == 0 && left == 0) return true;
            continue;
        }
        struct pollfd fd {p.fd, POLLIN, 0};
        const struct timespec tick {0, p.bytes >= at_least ? 100000 : 20000000};
        ::ppoll(&fd, 1, &tick, nullptr);
    }
}

void pty_send(const Pty& p, const char* keys) {
    if (::write(p.fd, keys, std::strlen(keys)) < 0) std::perror("bench_ratios: write to the terminal");
}

double cpu_ms(pid_t pid) {
    clockid_t id;
    struct timespec ts {};
    if (::clock_getcpuclockid(pid, &id) != 0 || ::clock_gettime(id, &ts) != 0) return 0;
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void pty_end(Pty& p) {
    if (p.pid > 0) {
        ::kill(p.pid, SIGKILL);
        ::waitpid(p.pid, nullptr, 0);
    }
    if (p.fd >= 0) ::close(p.fd);
    p = Pty{};
}

// The environment of the program on the terminal: its settings cleared as
// in the headless runs, a HOME of the run's own.
// With title false the terminal's title is left alone (DIRASSIST_TITLE=off),
// as less leaves it: the drawing alone is compared.
std::vector<std::string> terminal_env(const std::string& root, const std::string& own_home, bool title = true) {
    std::vector<std::string> env = {"HOME=" + own_home, "TERM=xterm-256color", "LANG=C.UTF-8",
                                    "DIRASSIST_DISPLAY=terminal", "DIRASSIST_DRIVE_C=" + root,
                                    "DIRASSIST_TRASH=off"};
    if (!title) env.push_back("DIRASSIST_TITLE=off");
    return env;
}

constexpr const char* kMainPrompt = "Enter Function Code or ESC To Terminate";
constexpr const char* kDown = "\033OB";  // the Down key with the keypad on, as both programs switch it

// The program started on the terminal until its main screen is complete:
// the first time it waits for input is at the function-code prompt.
bool program_main_screen(Pty& p, const std::string& root, const std::string& own_home, bool title = true) {
    p = pty_start({DIRASSIST_BINARY}, root, terminal_env(root, own_home, title));
    if (p.pid < 0 || !pty_settle(p, 1)) return false;
    if (p.out.find(kMainPrompt) == std::string::npos) {
        std::fprintf(stderr, "bench_ratios: the terminal shows no main prompt\n");
        return false;
    }
    return true;
}

// The directories C:\D001 to C:\D150 in the root.
void make_list_tree(const std::string& root) {
    for (int i = 1; i <= 150; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%03d", i);
        fs::create_directories(root + "/" + name);
    }
}

// Time to the first complete main screen on the terminal against the
// headless start-up and ESC on the same tree of 150 directories.
void terminal_first_screen() {
    const char* what = "terminal: first main screen, 150 dirs";
    if (!wanted(what)) return;
    dostest::Tree t;
    const std::string script = write_script(t);
    const std::string root = t.path("c"), own_home = t.path("home");
    make_list_tree(root);
    t.dir("home");
    const auto m = medians({[&] {
                                const auto t0 = Clock::now();
                                Pty p;
                                const bool ok = program_main_screen(p, root, own_home);
                                const double v = ms_since(t0);
                                pty_end(p);
                                return ok ? v : 0;
                            },
                            [&] { return program_run(root, script).ms; }});
    row(what, ms(m[0]), "start-up and ESC, headless (process)", ms(m[1]), m[0] / m[1], "<= 1.5x");
}

struct PerKey {
    double cpu_ms = 0;
    double bytes = 0;
};

// `keys` Downs sent one at a time, each once the screen of the one before is
// complete: the CPU time of the process and the bytes it wrote, per key.
PerKey step_down(Pty& p, int keys) {
    const double cpu0 = cpu_ms(p.pid);
    const long bytes0 = p.bytes;
    for (int k = 0; k < keys; ++k) {
        const long before = p.bytes;
        pty_send(p, kDown);
        if (!pty_settle(p, before + 1)) {
            std::fprintf(stderr, "bench_ratios: the terminal's process ended\n");
            return {};
        }
    }
    return {(cpu_ms(p.pid) - cpu0) / keys, static_cast<double>(p.bytes - bytes0) / keys};
}

std::string ms3(double v) { return figure("%.3f ms", v); }

std::string bytes_text(double v) { return figure("%.0f B", v); }

// Holding Down in the directory list of 150 directories ("7=File Directory"
// first shows it) against `less` stepping a line at a time through a file of
// as many lines, on the same terminal type: CPU and output per key.
void terminal_down() {
    const char* what = "terminal: Down in a list of 150 dirs, CPU/key";
    if (!wanted(what)) return;
    constexpr int kKeys = 100;
    constexpr const char* kLess = "/usr/bin/less";
    dostest::Tree t;
    const std::string root = t.path("c"), own_home = t.path("home");
    make_list_tree(root);
    t.dir("home");
    // The file's lines fill the terminal's width, as the list's boxed lines
    // do; both programs get the same key (less shows the keys of a sequence
    // at its prompt while it reads them).
    const std::string file = t.path("lines.txt");
    {
        std::ofstream f(file);
        for (int i = 0; i <= 150; ++i) {
            char line[80];
            std::snprintf(line, sizeof line, "C:\\D%03d  line %03d of the file, one of 151 lines as wide as the screen", i, i);
            f << line << std::string(78 - std::strlen(line), '.') << "\n";
        }
    }
    const bool with_less = ::access(kLess, X_OK) == 0;
    // [0] the program with its title off, [1] less, [2] the program with
    // the title following the highlighted directory (a title per key).
    std::vector<double> cpu[3], bytes[3];
    auto program = [&](bool title) {
        Pty p;
        PerKey r;
        if (program_main_screen(p, root, own_home, title)) {
            const long before = p.bytes;
            pty_send(p, "7");
            if (pty_settle(p, before + 1)) r = step_down(p, kKeys);
        }
        pty_end(p);
        return r;
    };
    auto less = [&] {
        Pty p = pty_start({kLess, file}, root,
                          {"HOME=" + own_home, "TERM=xterm-256color", "LANG=C.UTF-8", "LESSHISTFILE=-"});
        PerKey r;
        if (p.pid > 0 && pty_settle(p, 1)) r = step_down(p, kKeys);
        pty_end(p);
        return r;
    };
    program(false);
    if (with_less) less();
    for (int r = 0; r < runs; ++r) {
        const PerKey a = program(false);
        cpu[0].push_back(a.cpu_ms);
        bytes[0].push_back(a.bytes);
        const PerKey t = program(true);
        cpu[2].push_back(t.cpu_ms);
        bytes[2].push_back(t.bytes);
        if (!with_less) continue;
        const PerKey b = less();
        cpu[1].push_back(b.cpu_ms);
        bytes[1].push_back(b.bytes);
    }
    const double c0 = median(cpu[0]), b0 = median(bytes[0]);
    if (!with_less) {
        std::printf("%-46s %11s   %s not installed: no figure\n", what, ms3(c0).c_str(), kLess);
        std::printf("%-46s %11s   %s not installed: no figure\n", "  output per key", bytes_text(b0).c_str(), kLess);
        return;
    }
    const double c1 = median(cpu[1]), b1 = median(bytes[1]);
    const double c2 = median(cpu[2]), b2 = median(bytes[2]);
    row(what, ms3(c0), "less, Down a line at a time (pty)", ms3(c1), c0 / c1, "<= 3x");
    row("  output per key", bytes_text(b0), "less, Down a line at a time (pty)", bytes_text(b1), b0 / b1, "<= 1.5x");
    row("  with the title following, CPU/key", ms3(c2), "less, Down a line at a time (pty)", ms3(c1), c2 / c1, "");
    row("  with the title following, output/key", bytes_text(b2), "less, Down a line at a time (pty)",
        bytes_text(b1), b2 / b1, "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) runs = std::max(1, std::atoi(argv[1]));
    if (argc > 2) only = argv[2];
    // The trash lives under this HOME for the whole run (the desktop library
    // reads HOME once).
    dostest::Tree home_tree;
    home = home_tree.path("home");
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");

    std::printf("%-46s %11s   %-36s %11s %8s   %s\n", "case", "now", "floor", "", "ratio", "target");
    // The rows without files first, then by the files they make: the kernel
    // goes on with the removal of a tree (its journal, the freeing of inodes
    // and dentries) for a while, which would fall into the short rows after
    // a large one (medians() also waits for what is left to write first).
    start_up("start-up and ESC, 191 dirs without files", 191, 0, "<= 1.5x");
    empty_drive();
    peak_rss("peak RSS, headless, empty drive", 0);
    terminal_first_screen();
    terminal_down();
    listing();
    erase("erase 299 of 5,000 files, trash off", 5000, false, "stat + unlink per file (in-process)", rm_ms, {"/bin/rm"},
          "<= 2x");
    erase("erase 299 of 5,000 files, old directory", 5000, false, "stat + unlink per file (in-process)", rm_ms,
          {"/bin/rm"}, "<= 2x", true);
    // The trash move syncs the record's directory and the trash's files
    // directory, which gio does not: the target is against the floor that
    // does the same syncs, gio's figure is shown beside it.
    erase("erase 299 of 309 files, trash on", 309, true, "stat + record + syncs + rename (in-process)", trash_move_ms,
          {"/usr/bin/gio", "trash"}, "", false, "<= 1.2x");
    start_up("start-up and ESC, one dir of 20,000 files", 1, 20000);
    start_up("start-up and ESC, 191 dirs x 200 files", 191, 200);
    peak_rss("peak RSS, headless, 50,000 files in the root", 50000);
    peak_rss("peak RSS, headless, 50,000 long names in the root", 50000, true);
    start_up("start-up and ESC, 75 dirs x 1,000 files", 75, 1000);
    start_up("start-up and ESC, one dir of 200,000 files", 1, 200000, "<= 1.3x");
    start_up("start-up and ESC, one dir of 1,000,000 files", 1, 1000000, "<= 1.5x");
    peak_rss("peak RSS, headless, 1,000,000 files in the root", 1000000, false, true, "<= 1.25x");
    return 0;
}
