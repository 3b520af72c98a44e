// SPDX-License-Identifier: MIT
// The real program in the terminal display, inside a private tmux server:
// keys go in with send-keys, the pane comes back with capture-pane -e and is
// parsed into cells with their characters and colours.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/run.h"
#include "support/tree.h"
#include "support/until.h"

namespace termtest {

// One cell of the pane: its character and the SGR colour it was drawn in
// ("5;87" for 256-colour 87, "" for the terminal's default).
struct Cell {
    char32_t ch = U' ';
    std::string fg, bg;
    bool bold = false, underline = false, reverse = false;  // SGR 1, 4, 7
};

using Pane = std::vector<std::vector<Cell>>;

inline std::vector<char32_t> decode_utf8(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The terminal's line-drawing set (what tmux shows between SO and SI for a
// program that draws its lines with the VT100 graphics set) as the
// characters it stands for.
inline char32_t acs_char(char32_t c) {
    switch (c) {
    case 'j': return U'┘';
    case 'k': return U'┐';
    case 'l': return U'┌';
    case 'm': return U'└';
    case 'n': return U'┼';
    case 'q': return U'─';
    case 't': return U'├';
    case 'u': return U'┤';
    case 'v': return U'┴';
    case 'w': return U'┬';
    case 'x': return U'│';
    case 'a': return U'▒';
    case '0': return U'█';
    case '`': return U'◆';
    case '~': return U'·';
    default: return c;
    }
}

// capture-pane -e output as cells.
inline Pane parse_pane(const std::string& text) {
    Pane pane;
    std::istringstream in(text);
    // tmux writes only the changes from one cell to the next, also from the
    // end of a line to the start of the next.
    std::string fg, bg;
    bool bold = false, underline = false, reverse = false, acs = false;
    for (std::string line; std::getline(in, line);) {
        std::vector<Cell> row;
        const auto cps = decode_utf8(line);
        for (size_t i = 0; i < cps.size(); ++i) {
            if (cps[i] == 0x0E || cps[i] == 0x0F) {  // SO, SI: the line-drawing set in and out
                acs = cps[i] == 0x0E;
                continue;
            }
            if (cps[i] == 0x1B && i + 1 < cps.size() && cps[i + 1] == '[') {
                size_t j = i + 2;
                std::vector<int> params{0};
                for (; j < cps.size() && cps[j] != 'm'; ++j) {
                    if (cps[j] == ';') params.push_back(0);
                    else if (cps[j] >= '0' && cps[j] <= '9') params.back() = params.back() * 10 + (cps[j] - '0');
                }
                for (size_t k = 0; k < params.size(); ++k) {
                    const int p = params[k];
                    auto extended = [&](std::string& into) {
                        if (k + 2 < params.size() && params[k + 1] == 5) {
                            into = "5;" + std::to_string(params[k + 2]);
                            k += 2;
                        } else if (k + 4 < params.size() && params[k + 1] == 2) {
                            into = "2;" + std::to_string(params[k + 2]) + ";" + std::to_string(params[k + 3]) +
                                   ";" + std::to_string(params[k + 4]);
                            k += 4;
                        }
                    };
                    if (p == 0) fg.clear(), bg.clear(), bold = underline = reverse = false;
                    else if (p == 1) bold = true;
                    else if (p == 4) underline = true;
                    else if (p == 7) reverse = true;
                    else if (p == 22) bold = false;
                    else if (p == 24) underline = false;
                    else if (p == 27) reverse = false;
                    else if (p == 38) extended(fg);
                    else if (p == 48) extended(bg);
                    else if (p == 39) fg.clear();
                    else if (p == 49) bg.clear();
                    else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) fg = std::to_string(p);
                    else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) bg = std::to_string(p);
                }
                i = j;
                continue;
            }
            row.push_back(Cell{acs ? acs_char(cps[i]) : cps[i], fg, bg, bold, underline, reverse});
        }
        pane.push_back(std::move(row));
    }
    return pane;
}

// One character of the screen (below U+10000, as the code page's are) as UTF-8.
inline std::string utf8(char32_t ch) {
    std::string out;
    if (ch < 0x80) out += static_cast<char>(ch);
    else if (ch < 0x800) out += {static_cast<char>(0xC0 | ch >> 6), static_cast<char>(0x80 | (ch & 0x3F))};
    else
        out += {static_cast<char>(0xE0 | ch >> 12), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
                static_cast<char>(0x80 | (ch & 0x3F))};
    return out;
}

// Text of `count` cells from 1-based (row, col), as UTF-8.
inline std::string text_at(const Pane& p, int row, int col, int count) {
    std::string out;
    for (int c = col; c < col + count; ++c) {
        char32_t ch = U' ';
        if (row >= 1 && row <= static_cast<int>(p.size()) && c >= 1 && c <= static_cast<int>(p[row - 1].size()))
            ch = p[row - 1][c - 1].ch;
        out += utf8(ch);
    }
    return out;
}

inline Cell cell_at(const Pane& p, int row, int col) {
    if (row >= 1 && row <= static_cast<int>(p.size()) && col >= 1 && col <= static_cast<int>(p[row - 1].size()))
        return p[row - 1][col - 1];
    return Cell{};
}

inline std::string run_output(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

// How a Session starts: the pane's size, the terminal type and locale the
// program is given, more of the environment, more files in the tree.
struct Options {
    int cols = 80, rows = 30;
    std::string term = "xterm-256color";
    std::string lang = "C.UTF-8", lc_all = "C.UTF-8";  // an empty one is left unset
    // More of the program's environment, after TERM, LANG and LC_ALL (so it
    // may set them again).
    std::string env = "DIRASSIST_DISPLAY=terminal";
    bool job_control = false;
    bool sample_tree = true;  // c/SUB1, c/SUB2 and c/A.TXT
    std::function<void(const dostest::Tree&)> tree;  // more of the tree, before the program starts
    // Every byte the program writes to the terminal, from its start, into
    // <tree>/output (tmux pipe-pane).
    bool log_output = false;
};

// The program on a fresh drive tree (C: is <tree>/c), started from a shell
// in a tmux pane of the given size. The shell notes the terminal settings
// before and after the run, the program's process id and its exit status,
// and prints a line before the program starts, so that the screen the
// program leaves behind can be checked; then it stays.
class Session {
public:
    // With job_control the shell runs the program as a job of its own, as
    // an interactive shell does, so that it can be stopped: the shell then
    // notes "stopped" and waits for the file "continue" before it brings the
    // program back with fg.
    Session(int cols, int rows, const std::string& extra_env = "DIRASSIST_DISPLAY=terminal",
            bool job_control = false)
        : Session([&] {
              Options o;
              o.cols = cols;
              o.rows = rows;
              o.env = extra_env;
              o.job_control = job_control;
              return o;
          }()) {}
    explicit Session(const Options& o) {
        if (o.sample_tree) {
            tree_.dir("c/SUB1");
            tree_.dir("c/SUB2");
            tree_.file("c/A.TXT", "a");
        }
        tree_.dir("c");
        tree_.dir("home");
        if (o.tree) o.tree(tree_);
        socket_ = tree_.path("tmux.sock");
        const std::string w = tree_.path();
        std::string clear;  // the program's settings of the developer's environment, left out
        for (const std::string& v : support::settings_to_clear()) clear += "-u " + v + " ";
        std::string locale;
        for (const auto& [name, value] : {std::pair{"LANG", o.lang}, std::pair{"LC_ALL", o.lc_all}}) {
            if (value.empty()) clear += std::string("-u ") + name + " ";
            else locale += std::string(name) + "=" + value + " ";
        }
        std::ofstream(w + "/run.sh")
            << "trap : INT\n"  // Ctrl+C ends the program, not this shell
            << "cd '" << tree_.path("c") << "'\n"
            << "stty -g > '" << w << "/stty.before'\n"
            << "echo before-the-program\n"
            << (o.log_output ? "while [ ! -e '" + w + "/go' ]; do sleep 0.02; done\n" : "")
            << (o.job_control ? "set -m\n" : "")
            << "env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM -u LANGUAGE " << clear << "TERM=" << o.term << " "
            << locale << "HOME='" << tree_.path("home") << "' "
            << "DIRASSIST_DRIVE_C='" << tree_.path("c") << "' " << o.env << " "
            << "sh -c 'echo $$ > \"" << w << "/pid\"; exec \"" << DIRASSIST_BINARY << "\"' 2> '" << w
            << "/stderr'\n"
            << "st=$?\n"
            << "if [ $st = 148 ]; then\n"
            << "  : > '" << w << "/stopped'\n"
            << "  while [ ! -e '" << w << "/continue' ]; do sleep 0.05; done\n"
            << "  fg > /dev/null; st=$?\n"
            << "fi\n"
            << "echo \"status=$st\" > '" << w << "/status.tmp'\n"
            << "stty -g > '" << w << "/stty.after'\n"
            << "mv '" << w << "/status.tmp' '" << w << "/status'\n"
            << "exec sleep 600\n";
        tmux("-f /dev/null new-session -d -x " + std::to_string(o.cols) + " -y " + std::to_string(o.rows) +
             " \"sh '" + w + "/run.sh'\"");
        if (o.log_output) {
            tmux("pipe-pane -o -t 0 \"cat >> '" + w + "/output'\"");
            tree_.file("go");
        }
    }
    ~Session() { tmux("kill-server"); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const dostest::Tree& tree() const { return tree_; }

    std::string tmux(const std::string& args) const {
        return run_output("tmux -S '" + socket_ + "' " + args + " 2>&1");
    }
    void keys(const std::string& names) const { tmux("send-keys -t 0 " + names); }
    // Bytes as the terminal would send them (escape sequences included).
    void literal(const std::string& bytes) const {
        std::string quoted = "'";
        for (char c : bytes) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        tmux("send-keys -t 0 -l " + quoted + "'");
    }
    // Bytes in one write to the program's terminal, as a terminal sends a
    // paste or keys that piled up (send-keys -H).
    void burst(const std::string& bytes) const {
        static const char* hex = "0123456789abcdef";
        std::string args;
        for (unsigned char c : bytes) args += std::string(" ") + hex[c >> 4] + hex[c & 15];
        tmux("send-keys -t 0 -H" + args);
    }
    // Text written to the pane's terminal from outside the program, as
    // another program's messages would be: it lands on the screen.
    void scribble(const std::string& text) const {
        std::string tty = tmux("display -p -t 0 '#{pane_tty}'");
        while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
        std::ofstream(tty, std::ios::binary) << text << std::flush;
    }
    // A mouse report in SGR form: button 0 left, 2 right; 1-based cell.
    void mouse(int button, int row, int col, bool press) const {
        literal("\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
                (press ? "M" : "m"));
    }
    void resize(int cols, int rows) const {
        tmux("resize-window -t 0 -x " + std::to_string(cols) + " -y " + std::to_string(rows));
    }
    Pane pane() const { return parse_pane(tmux("capture-pane -p -e -t 0")); }
    std::string plain() const { return tmux("capture-pane -p -t 0"); }
    bool alternate_screen() const { return tmux("display -p -t 0 '#{alternate_on}'").rfind("1", 0) == 0; }

    // Waits until the pane satisfies `ok` (testsupport::until); false when
    // it never does.
    bool wait_for(const std::function<bool(const Pane&)>& ok, int seconds = 20) const {
        return testsupport::until([&] { return ok(pane()); }, seconds);
    }
    bool wait_text(int row, int col, const std::string& text, int seconds = 20) const {
        return wait_for([&](const Pane& p) { return text_at(p, row, col, static_cast<int>(decode_utf8(text).size())) == text; },
                        seconds);
    }
    // The shell's line after the program: "status=N".
    std::string wait_status(int seconds = 20) const {
        return testsupport::until([&] { return tree_.exists("status"); }, seconds) ? tree_.read("status")
                                                                                   : "(still running)";
    }
    pid_t program_pid() const {
        testsupport::until([&] { return tree_.exists("pid"); });
        return static_cast<pid_t>(std::atol(tree_.read("pid").c_str()));
    }
    void touch(const std::string& rel) const { tree_.file(rel); }
    bool exists(const std::string& rel) const { return tree_.exists(rel); }
    std::string read(const std::string& rel) const { return tree_.exists(rel) ? tree_.read(rel) : ""; }

private:
    dostest::Tree tree_;
    std::string socket_;
};

}  // namespace termtest
