// SPDX-License-Identifier: MIT
#include "display/terminal.h"
#include "display/title.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "hooks.h"
#include "input/input.h"
#include "display/terminal_keys.h"
#include "library.h"
#include "video/adapter.h"

// ncurses (and the terminfo library it brings) is loaded when the terminal
// display is chosen (see library.h): the window and headless runs never map
// it. The names below stand for the functions and variables this file uses.
namespace pc::display {
namespace {

#define DIRASSIST_CURSES_SYMBOLS(X) \
    X(alloc_pair) \
    X(cbreak) \
    X(clearok) \
    X(curs_set) \
    X(delscreen) \
    X(doupdate) \
    X(endwin) \
    X(getcchar) \
    X(has_colors) \
    X(intrflush) \
    X(keypad) \
    X(mvwadd_wch) \
    X(mvwaddnstr) \
    X(newterm) \
    X(noecho) \
    X(nonl) \
    X(resizeterm) \
    X(setcchar) \
    X(start_color) \
    X(tigetflag) \
    X(tigetstr) \
    X(typeahead) \
    X(werase) \
    X(wmove) \
    X(wrefresh) \
    X(COLORS) \
    X(COLS) \
    X(LINES) \
    X(curscr) \
    X(stdscr) \
    X(_nc_wacs)

PC_LIBRARY_TABLE(CursesSymbols, curses, "ncurses", "libncursesw.so.6", DIRASSIST_CURSES_SYMBOLS)

}  // namespace
}  // namespace pc::display

#define alloc_pair ::pc::display::curses().alloc_pair
#define cbreak ::pc::display::curses().cbreak
#define clearok ::pc::display::curses().clearok
#define curs_set ::pc::display::curses().curs_set
#define delscreen ::pc::display::curses().delscreen
#define doupdate ::pc::display::curses().doupdate
#define endwin ::pc::display::curses().endwin
#define getcchar ::pc::display::curses().getcchar
#define has_colors ::pc::display::curses().has_colors
#define intrflush ::pc::display::curses().intrflush
#define keypad ::pc::display::curses().keypad
#define mvwadd_wch ::pc::display::curses().mvwadd_wch
#define mvwaddnstr ::pc::display::curses().mvwaddnstr
#define newterm ::pc::display::curses().newterm
#define noecho ::pc::display::curses().noecho
#define nonl ::pc::display::curses().nonl
#define resizeterm ::pc::display::curses().resizeterm
#define setcchar ::pc::display::curses().setcchar
#define start_color ::pc::display::curses().start_color
#define tigetflag ::pc::display::curses().tigetflag
#define tigetstr ::pc::display::curses().tigetstr
#define typeahead ::pc::display::curses().typeahead
#define werase ::pc::display::curses().werase
#define wmove ::pc::display::curses().wmove
#define wrefresh ::pc::display::curses().wrefresh
// The variables, through their addresses.
#define COLORS (*::pc::display::curses().COLORS)
#define COLS (*::pc::display::curses().COLS)
#define LINES (*::pc::display::curses().LINES)
#define curscr (*::pc::display::curses().curscr)
#define stdscr (*::pc::display::curses().stdscr)
#define _nc_wacs (*::pc::display::curses()._nc_wacs)

namespace pc::display {
namespace {

constexpr int64_t kDrawMs = 20;   // during long work, at most this often
constexpr int kEscDelayMs = 25;   // ESC alone, or the start of a key's sequence that goes on
constexpr int kChordMs = 40;      // a second button after the first, to count as both

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- signals ---------------------------------------------------------------
// The handlers only note the signal and wake the wait through a pipe; the
// terminal is restored (or redrawn) by the display at its next wait, drawing
// or DOS call, between the program's steps. SIGABRT (a failed check, the
// sanitizers' reports) cannot wait for that and restores at once.
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t ending_signal = 0;
volatile sig_atomic_t stop_requested = 0;
volatile sig_atomic_t resize_requested = 0;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH, SIGABRT};
struct sigaction saved_actions[NSIG];

void restore_terminal_now();

void on_signal(int sig) {
    const int saved_errno = errno;
    if (sig == SIGABRT) {
        restore_terminal_now();
        ::signal(SIGABRT, SIG_DFL);
        ::raise(SIGABRT);
    } else if (sig == SIGWINCH || sig == SIGCONT) {
        resize_requested = 1;
    } else if (sig == SIGTSTP) {
        stop_requested = 1;
    } else if (!ending_signal) {
        ending_signal = sig;
    }
    if (wake_pipe[1] >= 0) {
        const char b = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &b, 1);
    }
    errno = saved_errno;
}

void install_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int s : kEndSignals) sigaction(s, &sa, &saved_actions[s]);
    for (int s : kOtherSignals) sigaction(s, &sa, &saved_actions[s]);
    // A signal the run was started with ignored (a job in the background,
    // nohup) stays ignored.
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTSTP})
        if (saved_actions[s].sa_handler == SIG_IGN) sigaction(s, &saved_actions[s], nullptr);
}

void restore_handlers() {
    for (int s : kEndSignals) sigaction(s, &saved_actions[s], nullptr);
    for (int s : kOtherSignals) sigaction(s, &saved_actions[s], nullptr);
}

// ---- standard error, kept aside while the terminal shows the screen ---------
int saved_stderr = -1;
int kept_stderr = -1;

void keep_stderr() {
    if (!::isatty(STDERR_FILENO)) return;
    kept_stderr = ::memfd_create("dirassist-stderr", MFD_CLOEXEC);
    if (kept_stderr < 0) return;
    saved_stderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_stderr < 0 || ::dup2(kept_stderr, STDERR_FILENO) < 0) {
        ::close(kept_stderr);
        kept_stderr = -1;
    }
}

// Puts standard error back and writes out what was kept.
void release_stderr() {
    if (kept_stderr < 0) return;
    std::fflush(stderr);
    ::dup2(saved_stderr, STDERR_FILENO);
    ::close(saved_stderr);
    char buf[4096];
    ::lseek(kept_stderr, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(kept_stderr, buf, sizeof buf)) > 0;)
        if (::write(STDERR_FILENO, buf, static_cast<size_t>(n)) < 0) break;
    ::close(kept_stderr);
    kept_stderr = saved_stderr = -1;
}

bool curses_on = false;

// Mouse reports. ncurses knows from the terminal type how a report starts
// (its kmous: "\e[<" for SGR reports, "\e[M" for the older X10 form) and
// returns KEY_MOUSE for that start; the report's fields that follow are read
// here. ncurses' own mouse layer is not used: of several reports that reach
// it in one read (both buttons pressed at once, a click while the program
// is busy) it keeps only the last.
enum class MouseForm { none, sgr, x10 };
MouseForm mouse_form = MouseForm::none;

void write_all(const char* s) {
    for (size_t n = std::strlen(s); n > 0;) {
        const ssize_t w = ::write(STDOUT_FILENO, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void mouse_reports(bool on) {
    if (mouse_form == MouseForm::sgr) write_all(on ? "\033[?1000h\033[?1006h" : "\033[?1006l\033[?1000l");
    else if (mouse_form == MouseForm::x10) write_all(on ? "\033[?1000h" : "\033[?1000l");
}

// Bracketed paste: pasted text comes between ESC [ 200 ~ and ESC [ 201 ~, so
// that it is typed as text and a newline in it answers nothing. Terminals
// that do not know the mode ignore it.
void paste_mode(bool on) { write_all(on ? "\033[?2004h" : "\033[?2004l"); }

// The terminal modes the display sets beside ncurses' own, on and off.
void own_modes(bool on) {
    if (on) {
        paste_mode(true);
        mouse_reports(true);
    } else {
        mouse_reports(false);
        paste_mode(false);
    }
}

// The terminal's size before the display asked it to grow, and the request
// that sets it back (made beforehand: it is sent from a signal handler too).
struct Grown {
    bool on = false;             // the terminal grew when asked
    int from_cols = 0, from_rows = 0;
    int cols = 0, rows = 0;      // the size it grew to
    char back[32] = {};
} grown;

// Sets the terminal back to its size before it grew, unless the user has
// sized it otherwise since.
void shrink_back() {
    if (!grown.on) return;
    grown.on = false;
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col == grown.cols && ws.ws_row == grown.rows)
        write_all(grown.back);
}

// The terminal's title (OSC 2), where the terminal type offers one: the
// title the terminal had is pushed on its title stack (XTWINOPS 22) before
// the first one is set, and popped back (23) at every way out.
bool titles_offered = false;
bool title_pushed = false;
std::string title_shown;  // the one set last, set again after Ctrl+Z

void title_back() {
    if (!title_pushed) return;
    write_all("\033[23;0t");
    title_pushed = false;
}

void show_title(const std::string& text) {
    if (!titles_offered || text.empty()) return;
    if (!title_pushed) {
        write_all("\033[22;0t");
        title_pushed = true;
    }
    write_all(("\033]2;" + text + "\007").c_str());
}

// xterm and its kin (the XT flag), terminals with a status line (tsl), and
// screen and tmux, which take OSC 2 under any of their names.
bool offers_titles(const char* term) {
    const char* tsl = tigetstr("tsl");
    return tigetflag("XT") > 0 || (tsl && tsl != reinterpret_cast<char*>(-1)) ||
           std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0;
}

void restore_terminal_now() {
    if (curses_on) {
        title_back();
        own_modes(false);
        endwin();
        curses_on = false;
        shrink_back();
    }
    release_stderr();
}

[[noreturn]] void end_by_signal(int sig) {
    restore_terminal_now();
    restore_handlers();
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    std::_Exit(128 + sig);
}

const cchar_t* line_char(Line l) {
    switch (l) {
    case Line::horizontal: return WACS_HLINE;
    case Line::vertical: return WACS_VLINE;
    case Line::down_right: return WACS_ULCORNER;
    case Line::down_left: return WACS_URCORNER;
    case Line::up_right: return WACS_LLCORNER;
    case Line::up_left: return WACS_LRCORNER;
    case Line::tee_right: return WACS_LTEE;
    case Line::tee_left: return WACS_RTEE;
    case Line::tee_down: return WACS_TTEE;
    case Line::tee_up: return WACS_BTEE;
    case Line::cross: return WACS_PLUS;
    default: return nullptr;
    }
}

// The pointer's cell: its colours exchanged (a cell of one colour gets the
// opposite colour, so the pointer shows everywhere).
CellLook inverted(CellLook l) {
    const uint32_t fg = l.fg;
    l.fg = l.bg;
    l.bg = fg != l.bg ? fg : l.bg ^ 0xFFFFFFu;
    return l;
}

}  // namespace

std::string too_small_line(int need_cols, int need_rows, int cols, int rows) {
    return "Terminal too small: needs " + std::to_string(need_cols) + " x " + std::to_string(need_rows) +
           ", is " + std::to_string(cols) + " x " + std::to_string(rows) + " - please enlarge it";
}

std::unique_ptr<Terminal> Terminal::open(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        return fail("standard input and output are not a terminal");
    const char* term = std::getenv("TERM");
    if (!term || !*term) return fail("TERM is not set");
    if (!curses().loaded) return fail(curses().error);
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(std::string("no pipe: ") + std::strerror(errno));
    // ncurses writes characters in the locale's encoding; only the character
    // type is taken from the environment, so numbers and everything else the
    // program formats stay as they are.
    std::setlocale(LC_CTYPE, "");
    std::unique_ptr<Terminal> t(new Terminal);
    t->utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Installed first, so ncurses leaves these signals to us.
    install_handlers();
    t->screen_ = newterm(nullptr, stdout, stdin);
    if (!t->screen_) {
        restore_handlers();
        return fail(std::string("the terminal type ") + term + " is not known");
    }
    curses_on = true;
    if (!tigetstr("cup") || tigetstr("cup") == reinterpret_cast<char*>(-1)) {
        endwin();
        curses_on = false;
        delscreen(t->screen_);
        t->screen_ = nullptr;
        restore_handlers();
        return fail(std::string("the terminal ") + term + " cannot place the cursor");
    }
    // cbreak, not raw: the program's keys do not include Ctrl+C, Ctrl+Z or
    // Ctrl+\, so they stay the terminal's signals (the run ends or stops).
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The keys' application mode, as the terminal database describes the
    // keys; the input itself is read and decoded here, never by ncurses, so
    // its refreshes need not look for typed keys either.
    keypad(stdscr, TRUE);
    typeahead(-1);
    curs_set(0);
    if (has_colors()) {
        start_color();
        if (tigetflag("RGB") > 0 && COLORS >= 0x1000000) t->depth_ = Depth::direct;
        else if (COLORS >= 256) t->depth_ = Depth::palette256;
        else if (COLORS >= 16) t->depth_ = Depth::basic16;
        else if (COLORS >= 8) t->depth_ = Depth::basic8;
    }
    t->declare_keys();
    titles_offered = offers_titles(term);
    if (input::mouse().present) {
        const char* kmous = tigetstr("kmous");
        if (kmous && kmous != reinterpret_cast<char*>(-1)) {
            if (std::strcmp(kmous, "\033[<") == 0) mouse_form = MouseForm::sgr;
            else if (std::strcmp(kmous, "\033[M") == 0) mouse_form = MouseForm::x10;
        }
    }
    t->keys_.expect_x10_mouse(mouse_form == MouseForm::x10);
    own_modes(true);
    keep_stderr();
    // Nothing is drawn yet: at boot the adapter holds a blank text screen,
    // which the program replaces by its own mode before it shows anything.
    // The first picture comes at the program's first wait, or once it has
    // been busy for the throttle's time (as during a long scan).
    t->dirty_ = true;
    t->last_draw_ms_ = now_ms();
    return t;
}

Terminal::~Terminal() {
    restore_terminal_now();
    if (screen_) delscreen(screen_);
    restore_handlers();
}

// The key sequences the terminal type declares, taken before the decoder's
// built-in encodings.
void Terminal::declare_keys() {
    for (const auto& c : input::key_capabilities()) {
        const char* seq = tigetstr(c.name);
        if (seq && seq != reinterpret_cast<char*>(-1)) keys_.declare(seq, c.key, c.mods);
    }
}

// ---- drawing ---------------------------------------------------------------

namespace {

// Relative brightness, for a terminal without colours.
int brightness(uint32_t rgb) { return 3 * (rgb >> 16 & 0xFF) + 6 * (rgb >> 8 & 0xFF) + (rgb & 0xFF); }

// The line-drawing character of the terminal's own set (ACS, or + - | where
// it has none) that stands for a frame character the locale cannot encode;
// nullptr for any other character, which shows as '?'.
const cchar_t* stand_in(char32_t ch) {
    switch (ch) {
    case U'─': case U'═': return WACS_HLINE;
    case U'│': case U'║': return WACS_VLINE;
    case U'┌': case U'╔': case U'╒': case U'╓': return WACS_ULCORNER;
    case U'┐': case U'╗': case U'╕': case U'╖': return WACS_URCORNER;
    case U'└': case U'╚': case U'╘': case U'╙': return WACS_LLCORNER;
    case U'┘': case U'╝': case U'╛': case U'╜': return WACS_LRCORNER;
    case U'├': case U'╠': case U'╞': case U'╟': return WACS_LTEE;
    case U'┤': case U'╣': case U'╡': case U'╢': return WACS_RTEE;
    case U'┬': case U'╦': case U'╤': case U'╥': return WACS_TTEE;
    case U'┴': case U'╩': case U'╧': case U'╨': return WACS_BTEE;
    case U'┼': case U'╬': case U'╪': case U'╫': return WACS_PLUS;
    default: return nullptr;
    }
}

}  // namespace

int Terminal::colour_pair(uint32_t fg, uint32_t bg, bool* bold) {
    *bold = false;
    auto number = [&](uint32_t rgb, bool is_fg) -> int {
        switch (depth_) {
        // Numbers below 8 are the terminal's own eight colours, not RGB;
        // the darkest blues one step up look the same.
        case Depth::direct: return rgb < 8 ? static_cast<int>(rgb | 0x000100u) : static_cast<int>(rgb);
        case Depth::palette256: return nearest_256(rgb);
        case Depth::basic16: return nearest_16(rgb);
        case Depth::basic8: {
            const int n = nearest_16(rgb);
            if (is_fg && n >= 8) *bold = true;
            return n & 7;
        }
        default: return -1;
        }
    };
    if (depth_ == Depth::mono) return 0;
    const int f = number(fg, true), b = number(bg, false);
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(f)) << 32 | static_cast<uint32_t>(b);
    for (const auto& [k, p] : pairs_)
        if (k == key) return p;
    const int p = alloc_pair(f, b);
    if (p < 0) return 0;
    if (pairs_.size() >= 4096) pairs_.clear();
    pairs_.emplace_back(key, p);
    return p;
}

void Terminal::draw_cell(int col, int row, const CellLook& look) {
    bool bold = false;
    int pair = colour_pair(look.fg, look.bg, &bold);
    attr_t attrs = bold ? A_BOLD : A_NORMAL;
    // Without colours, a cell whose background is the brighter colour (the
    // highlight of a list, a framed prompt, the mouse pointer) is shown in
    // reverse video.
    if (depth_ == Depth::mono && brightness(look.bg) > brightness(look.fg)) attrs |= A_REVERSE;
    wchar_t text[CCHARW_MAX] = {static_cast<wchar_t>(look.ch == 0 ? U' ' : look.ch), 0};
    const cchar_t* lc = line_char(look.line);
    if (!lc && !utf8_ && look.ch > 0x7E) {
        // A locale that cannot show the character: never a raw byte that the
        // terminal might drop or take as the start of another character, but
        // a stand-in that keeps the cell's width.
        char mb[MB_LEN_MAX];
        std::mbstate_t st{};
        if (std::wcrtomb(mb, text[0], &st) == static_cast<size_t>(-1)) {
            lc = stand_in(look.ch);
            if (!lc) text[0] = L'?';
        }
    }
    if (lc) {
        attr_t la = 0;
        short lp = 0;
        getcchar(lc, text, &la, &lp, nullptr);
        attrs |= la & ~A_COLOR;
    }
    cchar_t cc;
    setcchar(&cc, text, attrs, static_cast<short>(std::min(pair, 32767)), &pair);
    mvwadd_wch(stdscr, row, col, &cc);
}

void Terminal::full_redraw() {
    redraw_all_ = true;
    dirty_ = true;
    clearok(curscr, TRUE);
}

// The first row of the screen that a terminal with fewer rows than the
// screen shows. It follows the row being worked on: the text cursor's row
// while the cursor is shown; otherwise the view ends on the last row but one
// (the status line above the frame), so that the lists, the message lines
// and the status line are all in it.
int Terminal::view_top(int view_rows) const {
    if (view_rows >= rows_) return 0;
    int top = std::max(0, rows_ - view_rows - 1);
    const hooks::TextCursor cur = hooks::text_cursor();
    if (cur.visible && cur.y >= 0 && cur.y / cell_h_ < rows_) {
        const int r = cur.y / cell_h_;
        if (r < top) top = r;
        else if (r >= top + view_rows) top = r - view_rows + 1;
    }
    return top;
}

// Asks the terminal to grow to the screen's text size (xterm's window
// operation 8), once per size; terminals that cannot just ignore it. When
// it grows, it is set back at every way out.
void Terminal::ask_to_grow(int need_cols, int need_rows) {
    // Never smaller than it is in either direction.
    const int cols = std::max(COLS, need_cols), rows = std::max(LINES, need_rows);
    if (asked_cols_ == cols && asked_rows_ == rows) return;
    asked_cols_ = cols;
    asked_rows_ = rows;
    if (!grown.on) {
        grown.from_cols = COLS;
        grown.from_rows = LINES;
    }
    char req[32];
    std::snprintf(req, sizeof req, "\033[8;%d;%dt", rows, cols);
    write_all(req);
}

void Terminal::draw() {
    last_draw_ms_ = now_ms();
    const video::Adapter& a = video::adapter();
    const video::ModeInfo& mode = a.mode();
    const int need_cols = mode.cols, need_rows = mode.rows;
    const int least_rows = std::min(need_rows, kLeastRows);

    if (COLS < need_cols || LINES < need_rows) {
        ask_to_grow(need_cols, need_rows);
    } else if (COLS == asked_cols_ && LINES == asked_rows_ && grown.from_rows > 0) {
        // The terminal grew as asked: it is set back on the way out, unless
        // the user sizes it otherwise meanwhile.
        if (!grown.on)
            std::snprintf(grown.back, sizeof grown.back, "\033[8;%d;%dt", grown.from_rows, grown.from_cols);
        grown.cols = COLS;
        grown.rows = LINES;
        grown.on = true;
    }
    if (COLS < need_cols || LINES < least_rows) {
        const std::string line = too_small_line(need_cols, least_rows, COLS, LINES);
        if (!too_small_ || redraw_all_ || line != too_small_shown_) {
            werase(stdscr);
            mvwaddnstr(stdscr, 0, 0, line.c_str(), COLS);
            curs_set(0);
            wrefresh(stdscr);
            too_small_shown_ = line;
        }
        too_small_ = true;
        redraw_all_ = false;
        return;
    }
    if (too_small_) {
        too_small_ = false;
        full_redraw();
    }

    const int n = need_cols * need_rows;
    const bool resized = need_cols != cols_ || need_rows != rows_ || a.width() != width_ ||
                         a.height() != height_ || mode.cell_height != cell_h_;
    if (resized) {
        cols_ = need_cols;
        rows_ = need_rows;
        width_ = a.width();
        height_ = a.height();
        cell_h_ = mode.cell_height;
        looks_.assign(n, CellLook{});
        full_redraw();
    }
    const int view_rows = std::min(LINES, rows_);
    if (view_rows != view_rows_) {
        view_rows_ = view_rows;
        full_redraw();
    }
    if (redraw_all_) {
        werase(stdscr);
        shown_.assign(n, CellLook{});
        shown_valid_.assign(n, false);
    }
    // The cells the adapter changed, and their neighbours: where a line
    // goes on is seen in the cells beside it.
    const video::Adapter::Changes changes = a.take_changes();
    const std::array<uint32_t, 256> rgb = a.rgb();
    const bool all = redraw_all_ || changes.all || rgb != rgb_;
    rgb_ = rgb;
    if (all) {
        for (int i = 0; i < n; ++i) looks_[i] = look_of_cell(a, rgb_, i % cols_, i / cols_);
    } else if (!changes.cells.empty()) {
        recompute_.assign(n, false);
        for (const int i : changes.cells) {
            const int r = i / cols_, c = i % cols_;
            for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, rows_ - 1); ++rr)
                for (int cc = std::max(c - 1, 0); cc <= std::min(c + 1, cols_ - 1); ++cc)
                    recompute_[static_cast<size_t>(rr * cols_ + cc)] = true;
        }
        for (int i = 0; i < n; ++i)
            if (recompute_[static_cast<size_t>(i)]) looks_[i] = look_of_cell(a, rgb_, i % cols_, i / cols_);
    }
    redraw_all_ = false;
    dirty_ = false;

    top_ = view_top(view_rows_);
    int pointer = -1;
    if (const input::MouseState& m = input::mouse(); m.visible() && width_ > 0 && height_ > 0) {
        const int px = m.x * width_ / input::kMouseWidth, py = m.y * height_ / input::kMouseHeight;
        pointer = std::min(py / cell_h_, rows_ - 1) * cols_ + std::min(px / 8, cols_ - 1);
    }
    // The view's cells; the marks in its last column say that rows of the
    // screen are hidden above or below it.
    const int hidden_above = top_ > 0 ? 0 : -1;
    const int hidden_below = top_ + view_rows_ < rows_ ? (view_rows_ - 1) * cols_ + cols_ - 1 : -1;
    const int first = top_ * cols_;
    for (int v = 0; v < view_rows_ * cols_; ++v) {
        const int i = first + v;
        CellLook look = i == pointer ? inverted(looks_[i]) : looks_[i];
        if ((v == cols_ - 1 && hidden_above == 0) || v == hidden_below) {
            look = inverted(looks_[i]);
            look.line = Line::none;
            look.ch = v == hidden_below ? (utf8_ ? U'↓' : U'v') : (utf8_ ? U'↑' : U'^');
        }
        if (shown_valid_[v] && shown_[v] == look) continue;
        draw_cell(v % cols_, v / cols_, look);
        shown_[v] = look;
        shown_valid_[v] = true;
    }
    const hooks::TextCursor cur = hooks::text_cursor();
    const int cur_row = cur.y / cell_h_ - top_;
    if (cur.visible && cur.x >= 0 && cur.y >= 0 && cur.x / 8 < cols_ && cur_row >= 0 && cur_row < view_rows_) {
        wmove(stdscr, cur_row, cur.x / 8);
        curs_set(1);
    } else {
        curs_set(0);
    }
    wrefresh(stdscr);
}

void Terminal::screen_changed() {
    dirty_ = true;
    if (now_ms() - last_draw_ms_ >= kDrawMs) {
        handle_signals();
        draw();
    }
}

void Terminal::catch_up() {
    handle_signals();
    if (dirty_ && now_ms() - last_draw_ms_ >= kDrawMs) draw();
}

void Terminal::pointer_changed() { dirty_ = true; }

// ---- input -----------------------------------------------------------------

// A mouse report: a press or release counts at the centre of its cell (of
// the view, when the terminal shows only part of the screen); wheel and
// motion reports are left out.
bool Terminal::take_mouse(const input::TerminalEvent& e) {
    if (e.button & (32 | 64) || cols_ <= 0 || rows_ <= 0 || view_rows_ <= 0) return false;
    const int col = std::clamp(e.col, 0, cols_ - 1);
    const int row = std::clamp(e.row, 0, view_rows_ - 1) + top_;
    const int px = col * 8 + 4, py = std::min(row, rows_ - 1) * cell_h_ + cell_h_ / 2;
    input::host_pointer(px * input::kMouseWidth / width_, py * input::kMouseHeight / height_);
    static constexpr uint8_t kButton[4] = {input::kLeft, input::kMiddle, input::kRight, 0};
    if (e.press) input::host_buttons_down(kButton[e.button & 3]);
    else input::host_buttons_up((e.button & 3) == 3 ? input::mouse().held : kButton[e.button & 3]);
    dirty_ = true;
    return true;
}

namespace {

bool readable(int timeout_ms) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return ::poll(&fd, 1, timeout_ms) > 0 && (fd.revents & POLLIN);
}

}  // namespace

// Reads what the terminal has sent and hands it over as keys and mouse
// reports. A sequence that may go on gets the escape delay for its rest;
// after a first button press, the chord delay lets a second one arrive
// before the program reads the buttons.
bool Terminal::read_input() {
    bool got = false;
    bool timed_out = false;
    for (;;) {
        if (readable(0)) {
            char buf[4096];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;  // the end of the input is seen by block()
            keys_.feed(std::string_view(buf, static_cast<size_t>(n)));
            timed_out = false;
        }
        bool first_press = false;
        for (const input::TerminalEvent& e : keys_.take(timed_out)) {
            switch (e.kind) {
            case input::TerminalEvent::Kind::key:
                input::host_type(e.key);
                got = true;
                break;
            case input::TerminalEvent::Kind::mouse: {
                const uint8_t held_before = input::mouse().held;
                if (take_mouse(e)) {
                    got = true;
                    first_press = held_before == 0 && std::has_single_bit(input::mouse().held);
                }
                break;
            }
            case input::TerminalEvent::Kind::redraw:
                full_redraw();
                break;
            }
        }
        if (readable(0)) continue;
        if (keys_.pending() && !timed_out) {
            if (!readable(kEscDelayMs)) timed_out = true;
            continue;
        }
        if (first_press && readable(kChordMs)) continue;
        break;
    }
    return got;
}

void Terminal::resize() {
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    full_redraw();
}

void Terminal::suspend() {
    title_back();
    own_modes(false);
    endwin();
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    // Going on after SIGCONT.
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    doupdate();
    own_modes(true);
    show_title(title_shown);
    resize();
}

void Terminal::handle_signals() {
    if (ending_signal) end_by_signal(ending_signal);
    if (stop_requested) {
        stop_requested = 0;
        suspend();
    }
    if (resize_requested) {
        resize_requested = 0;
        resize();
    }
}

// Blocks until the terminal has input or a signal came (or timeout_ms passed).
void Terminal::block(int timeout_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (::poll(fds, 2, timeout_ms) <= 0) return;  // EINTR: a signal, handled by the caller
    if (fds[1].revents & POLLIN) {
        char buf[64];
        while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
        }
    }
    // The terminal went away (hung up, or its input ended): as a hangup.
    int avail = 0;
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) ||
        ((fds[0].revents & POLLIN) && ::ioctl(STDIN_FILENO, FIONREAD, &avail) == 0 && avail == 0))
        if (!ending_signal) ending_signal = SIGHUP;
}

void Terminal::wait() {
    handle_signals();
    const bool got = read_input();
    draw();
    if (got) return;
    block();
    handle_signals();
    read_input();
    draw();
}

// ---- title and replay pauses ----------------------------------------------

void Terminal::set_title(const std::string& title) {
    title_shown = printable_title(title, !utf8_);
    show_title(title_shown);
}

bool Terminal::pause(int ms) {
    const uint64_t before = input::host_actions();
    handle_signals();
    read_input();
    draw();
    if (input::host_actions() != before || ms <= 0) return input::host_actions() != before;
    block(ms);
    handle_signals();
    read_input();
    draw();
    return input::host_actions() != before;
}

}  // namespace pc::display
