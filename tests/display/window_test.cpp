// SPDX-License-Identifier: MIT
// The window: the picture it shows (framebuffer scaled, with the text
// cursor drawn over it), the pointer's shape, the scale, and, under an X
// server of the test's own, keys, clicks and pointer motion sent to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "display/drag_client.h"
#include "display/script.h"
#include "display/window.h"
#include "hooks.h"
#include "input/input.h"
#include "support/xserver.h"
#include "support/tree.h"
#include "support/until.h"
#include "support/mouse_call.h"
#include "pc/conio.h"
#include "pc/graph.h"
#include "pc/regs.h"

namespace {

using namespace pc;

using testsupport::mouse_call;
using testsupport::xdotool;

// The picture as the window shows it at twice the 640 x 480 screen, in
// 0xAARRGGBB.
struct Picture {
    int w = 1280, h = 960;
    std::vector<uint32_t> px = std::vector<uint32_t>(static_cast<std::size_t>(w) * h, 0);
    uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

std::array<uint32_t, 256> argb_lut(const hooks::Frame& f) {
    std::array<uint32_t, 256> lut{};
    for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | f.rgb[i];
    return lut;
}

Picture picture(bool blink) {
    const hooks::Frame f = hooks::frame();
    hooks::TextCursor cur = hooks::text_cursor();
    cur.visible = cur.visible && blink;
    Picture p;
    display::draw_view(f, cur, SDL_Rect{0, 0, f.width, f.height}, SDL_Rect{0, 0, p.w, p.h}, argb_lut(f),
                       p.px.data(), p.w);
    return p;
}

class Composed : public ::testing::Test {
protected:
    void SetUp() override {
        input::reset();
        ASSERT_NE(_setvideomode(_VRES16COLOR), 0);
        _setcolor(1);
        _rectangle(_GFILLINTERIOR, 0, 0, 639, 479);
        blue = 0xFF000000u | hooks::frame().rgb[1];
    }
    void TearDown() override {
        _displaycursor(0);
        _settextcursor(0x0007);
        _setvideomode(_DEFAULTMODE);
    }
    uint32_t blue = 0;
};

TEST_F(Composed, PictureIsScaledAndOnlyTheChangedPartIsDrawn) {
    _setcolor(4);
    _rectangle(_GFILLINTERIOR, 10, 20, 19, 29);
    const hooks::Frame f = hooks::frame();
    const uint32_t red = 0xFF000000u | f.rgb[4];
    Picture p;
    const SDL_Rect d = display::draw_view(f, hooks::TextCursor{}, SDL_Rect{10, 20, 10, 10},
                                          SDL_Rect{0, 0, 1280, 960}, argb_lut(f), p.px.data(), p.w);
    EXPECT_EQ(d.x, 20);
    EXPECT_EQ(d.y, 40);
    EXPECT_EQ(d.w, 20);
    EXPECT_EQ(d.h, 20);
    EXPECT_EQ(p.at(20, 40), red);
    EXPECT_EQ(p.at(39, 59), red);
    EXPECT_EQ(p.at(40, 59), 0u) << "outside the rectangle nothing is written";
    EXPECT_EQ(p.at(19, 40), 0u);
    // Centred in a wider window: the view's offset is kept.
    Picture q;
    q.w = 1280;
    const SDL_Rect e = display::draw_view(f, hooks::TextCursor{}, SDL_Rect{10, 20, 10, 10},
                                          SDL_Rect{320, 0, 640, 480}, argb_lut(f), q.px.data(), q.w);
    EXPECT_EQ(e.x, 330);
    EXPECT_EQ(e.y, 20);
    EXPECT_EQ(q.at(330, 20), red);
}

TEST_F(Composed, TextCursorBlinksOverThePicture) {
    _settextcolor(14);
    _settextposition(3, 5);
    _displaycursor(1);
    const hooks::TextCursor c = hooks::text_cursor();
    ASSERT_TRUE(c.visible);
    const uint32_t yellow = 0xFF000000u | hooks::frame().rgb[14];
    EXPECT_EQ(picture(true).at(2 * c.x, 2 * (c.y + c.h) - 1), yellow);
    EXPECT_EQ(picture(false).at(2 * c.x, 2 * (c.y + c.h) - 1), blue);
    EXPECT_EQ(hooks::frame().pixels[(c.y + c.h - 1) * 640 + c.x], 1);
}

TEST_F(Composed, TextCursorHasTheShapeTheProgramSet) {
    _settextcolor(14);
    _settextposition(3, 5);
    _displaycursor(1);
    REGS r{};
    r.h.ah = 0x01;
    r.x.cx = 0x0607;  // the underline: lines 6-7 of 8, 12-15 of the 16-line cell
    int86(0x10, &r, &r);
    const uint32_t yellow = 0xFF000000u | hooks::frame().rgb[14];
    const Picture p = picture(true);
    const int x = 2 * 4 * 8, top = 2 * 2 * 16;  // column 4, row 2, twice the size
    EXPECT_EQ(p.at(x, top + 2 * 12 - 1), blue) << "above the underline";
    EXPECT_EQ(p.at(x, top + 2 * 12), yellow);
    EXPECT_EQ(p.at(x + 15, top + 2 * 16 - 1), yellow);
    EXPECT_EQ(p.at(x + 16, top + 2 * 16 - 1), blue) << "one cell wide";
}

TEST(Pointer, ArrowIsScaledAsThePictureIs) {
    const struct {
        int fb_w, fb_h, view_w, view_h;
        int w, h;        // the arrow's size
        int in_x, in_y;  // a pixel of its inside
    } cases[] = {
        {640, 480, 640, 480, 12, 19, 1, 2},
        {640, 480, 1280, 960, 24, 38, 3, 5},
        {640, 480, 2560, 1920, 48, 76, 7, 11},
        {320, 200, 1280, 960, 48, 92, 7, 14},  // 4 x 4.8 per pixel of that mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fb_w) + " in " + std::to_string(c.view_w));
        const display::PointerImage p = display::pointer_image(c.fb_w, c.fb_h, c.view_w, c.view_h);
        ASSERT_EQ(p.w, c.w);
        ASSERT_EQ(p.h, c.h);
        EXPECT_EQ(p.argb[0], 0xFF000000u) << "outline at the tip";
        EXPECT_EQ(p.argb[c.in_y * p.w + c.in_x], 0xFFFFFFFFu) << "inside";
        EXPECT_EQ(p.argb[p.w - 1], 0u) << "transparent beside the arrow";
    }
}

TEST(Fit, EveryWindowShapeShowsTheScreenAt4To3) {
    const struct {
        int w, h;
        SDL_Rect want;
    } cases[] = {
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 960, {320, 0, 1280, 960}},
        {640, 1000, {0, 260, 640, 480}},
    };
    for (const auto& c : cases) {
        const SDL_Rect r = display::fit_4_3(c.w, c.h);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

TEST(Scale, LargestWholeNumberThatFitsTheDesktop) {
    const struct {
        int w, h, scale;
    } cases[] = {
        {800, 600, 1}, {1024, 768, 1}, {1280, 960, 2}, {1366, 768, 1}, {1920, 1080, 2},
        {2560, 1440, 3}, {3840, 2160, 4}, {5120, 2880, 6}, {320, 200, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display::whole_scale(c.w, c.h), c.scale) << c.w << " x " << c.h;
}

TEST(Scale, PictureInAResizedWindow) {
    using K = display::Scale::Kind;
    const struct {
        const char* setting;
        int w, h;
        SDL_Rect want;
    } cases[] = {
        {nullptr, 1280, 960, {0, 0, 1280, 960}},
        {nullptr, 1500, 1000, {110, 20, 1280, 960}},    // whole number, centred
        {nullptr, 1919, 1439, {319, 239, 1280, 960}},   // not yet 3
        {nullptr, 1920, 1440, {0, 0, 1920, 1440}},
        {nullptr, 500, 400, {0, 12, 500, 375}},         // below 1: shrunk to fit, not cut
        {"fit", 1500, 1000, {83, 0, 1333, 1000}},
        {"FIT", 1280, 1280, {0, 160, 1280, 960}},
        {"1", 1500, 1000, {430, 260, 640, 480}},
        {"3", 1500, 1000, {83, 0, 1333, 1000}},          // too big for the window: fit
        {"0", 1500, 1000, {110, 20, 1280, 960}},         // not a scale: the default
        {"2x", 1920, 1440, {0, 0, 1920, 1440}},
        {"17", 1920, 1440, {0, 0, 1920, 1440}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "unset") + " in " + std::to_string(c.w) + " x " +
                     std::to_string(c.h));
        const display::Scale s = display::parse_scale(c.setting);
        const SDL_Rect r = display::view_rect(c.w, c.h, s);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
    EXPECT_EQ(display::parse_scale("fit").kind, K::fit);
    EXPECT_EQ(display::parse_scale("4").factor, 4);
}

// ---- A real window on an X server of its own ------------------------------------

// Where the host pointer is on the screen, as the X server says.
bool host_pointer_at(int x, int y) {
    FILE* p = ::popen("xdotool getmouselocation 2>/dev/null", "r");
    if (!p) return false;
    int gx = -1, gy = -1;
    const bool read = std::fscanf(p, "x:%d y:%d", &gx, &gy) == 2;
    ::pclose(p);
    return read && gx == x && gy == y;
}


// Handles the window's events until cond holds (testsupport::until, looked
// at again up to every 16 ms); false when it never does.
bool eventually(display::Window& win, const std::function<bool()>& cond) {
    return testsupport::until(
        [&] {
            win.poll();
            return cond();
        },
        20, std::chrono::milliseconds(16));
}

testsupport::XServer* server(int w = 1920, int h = 1080) {
    static std::unique_ptr<testsupport::XServer> x;
    static std::string error;
    if (!x && error.empty()) {
        x = testsupport::XServer::start(w, h, &error);
    }
    return x.get();
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        input::reset();
        if (!server()) GTEST_SKIP() << "no virtual X server of the test's own could be started";
        ::setenv("DISPLAY", server()->display().c_str(), 1);
        std::string error;
        win = display::Window::open(&error);
        if (!win) GTEST_SKIP() << "no display server: " << error;
        display::set_active(win.get());
        SDL_GetWindowSize(win->sdl_window(), &w, &h);
        SDL_GetWindowPosition(win->sdl_window(), &wx, &wy);
        // The server's pointer starts in the middle of the screen, where the
        // window opens. Its way in and out again is waited for (events come
        // in order: once the window has seen it leave, nothing of it is left
        // to come), so that only what a test sends arrives.
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(wx + w / 2) + " " + std::to_string(wy + h / 2)));
        ASSERT_TRUE(eventually(*win, [&] { return SDL_GetMouseFocus() == win->sdl_window(); }));
        ASSERT_TRUE(xdotool("mousemove 0 0"));
        ASSERT_TRUE(eventually(*win, [&] { return SDL_GetMouseFocus() == nullptr; }));
        win->poll();
        input::reset();
    }
    void TearDown() override {
        display::set_active(nullptr);
        win.reset();
    }
    static void key(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    static void button(uint32_t type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // The real pointer to window pixel x, y, and the window focused, as
    // when the user works in it.
    void host_pointer_to(int x, int y) {
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(wx + x) + " " + std::to_string(wy + y)));
        SDL_SetWindowInputFocus(win->sdl_window());
        ASSERT_TRUE(eventually(*win, [&] {
            return SDL_GetMouseFocus() == win->sdl_window() &&
                   (SDL_GetWindowFlags(win->sdl_window()) & SDL_WINDOW_INPUT_FOCUS);
        }));
    }
    // Whether the events sent so far, all handled now, left no keystroke
    // for the program (kbhit would wait for more before it says so).
    bool no_key() {
        win->poll();
        return input::key_room() == input::KeyBuffer::capacity;
    }
    std::unique_ptr<display::Window> win;
    int w = 0, h = 0, wx = 0, wy = 0;
};

TEST_F(RealWindow, IsTitledAndShowsThe4To3Screen) {
    EXPECT_STREQ(SDL_GetWindowTitle(win->sdl_window()), "DOS Directory Assistance");
    EXPECT_EQ(w, 1280) << "twice the screen fits 1920 x 1080, three times does not";
    EXPECT_EQ(w * 3, h * 4);
    EXPECT_TRUE(SDL_GetWindowFlags(win->sdl_window()) & SDL_WINDOW_RESIZABLE);
}

TEST_F(RealWindow, LoadsNo3DDriver) {
    win->present();
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> loaded;  // 3D libraries mapped into the process
    std::string line;
    while (std::getline(maps, line))
        for (const char* lib : {"libGL", "libEGL", "_dri.so", "libgallium", "libvulkan"})
            if (line.find(lib) != std::string::npos) loaded.insert(line.substr(line.find('/')));
    std::string names;
    for (const std::string& l : loaded) names += " " + l;
    EXPECT_TRUE(loaded.empty()) << "loaded:" << names;
}

TEST_F(RealWindow, KeyEventsAndTextReachGetch) {
    key(SDLK_F1);
    text("\xC3\xA9");          // é
    key(SDLK_d, KMOD_LALT);
    text("d");                 // the text some systems send with Alt+D is not a key
    key(SDLK_a);
    text("a");
    key(SDLK_c, KMOD_LCTRL);
    key(SDLK_RETURN);
    const std::vector<int> want{0, 0x3B, 0x82, 0, 0x20, 'a', 3, 13};
    std::vector<int> got;
    while (got.size() < want.size() && kbhit()) got.push_back(getch());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(no_key());
}

// A burst of typing (a paste through the desktop, a fast typist while the
// program is busy) is more than the BIOS buffer holds: the rest waits on
// the host side, and every character reaches the program in order.
TEST_F(RealWindow, FortyTypedCharactersAllReachTheProgram) {
    host_pointer_to(w / 2, h / 2);
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789wxyz";
    ASSERT_TRUE(xdotool("type --delay 1 " + typed));
    std::string got;
    // Until all have come, or several waits in a row bring nothing.
    for (int idle = 0; got.size() < typed.size() && idle < 10;) {
        if (kbhit()) {
            got += static_cast<char>(getch());
            idle = 0;
        } else {
            ++idle;
        }
    }
    EXPECT_EQ(got, typed);
}

// ---- Keyboard layouts: real key presses under real layouts -------------------------

// Physical keys as X key codes (the evdev key codes setxkbmap's rules give),
// named by their place on a US keyboard.
namespace place {
constexpr unsigned tilde = 49, n1 = 10, n2 = 11, n8 = 17, minus = 20, equals = 21, Q = 24, W = 25, E = 26, A = 38,
                   D = 40, H = 43, V = 55, M = 58, slash = 61, backslash = 51, iso_less = 94,
                   enter = 36, lshift = 50, lctrl = 37, lalt = 64, ralt = 108, num_lock = 77,
                   kp7 = 79, kp8 = 80, kp9 = 81, kp4 = 83, kp5 = 84, kp6 = 85, kp1 = 87, kp2 = 88,
                   kp3 = 89, kp0 = 90, kp_dot = 91;
}  // namespace place

class Layouts : public RealWindow {
protected:
    void SetUp() override {
        RealWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (std::system("setxkbmap -version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "setxkbmap is not installed (x11-xkb-utils, xkb-data)";
        std::string error;
        keyboard = testsupport::XKeyboard::open(&error);
        if (!keyboard) GTEST_SKIP() << "no XTest key presses: " << error;
        host_pointer_to(w / 2, h / 2);
    }
    void TearDown() override {
        if (keyboard) {
            set_layout("us");  // for the tests after this one
            set_num_lock(false);
        }
        RealWindow::TearDown();
    }
    // The layout as a user picks it, with no options left from another.
    bool set_layout(const std::string& layout) {
        if (layout == layout_) return true;
        layout_ = layout;
        return std::system(("setxkbmap -rules evdev -model pc105 -option '' -layout " + layout +
                            " >/dev/null 2>&1").c_str()) == 0;
    }
    // NumLock set with its key, so that the window hears of it as of any key.
    void set_num_lock(bool on) {
        if (keyboard->num_lock() == on) return;
        keyboard->chord({place::num_lock});
        EXPECT_TRUE(eventually(*win, [&] { return ((SDL_GetModState() & KMOD_NUM) != 0) == on; }))
            << "the window did not see NumLock " << (on ? "on" : "off");
    }
    // What the program reads (getch) after the keys were pressed, up to the
    // Enter pressed after them (so that no keystroke at all is seen too).
    std::vector<int> codes_of(std::initializer_list<unsigned> chord, std::initializer_list<unsigned> then = {}) {
        keyboard->chord(chord);
        if (then.size() != 0) keyboard->chord(then);
        keyboard->chord({place::enter});
        std::vector<int> got;
        for (int i = 0; i < 500; ++i) {
            if (!kbhit()) continue;
            const int c = getch();
            if (c == 13) return got;
            got.push_back(c);
            if (c == 0) got.push_back(getch());
        }
        ADD_FAILURE() << "the Enter after the keys never came";
        return got;
    }
    std::unique_ptr<testsupport::XKeyboard> keyboard;
    std::string layout_;
};

// What the program reads (getch) of the keystrokes a script line hands it
// headless.
std::vector<int> headless(const char* line) {
    std::vector<int> out;
    if (!line) return out;
    const display::ParsedScript p = display::parse_script(std::string(line) + "\n", "/");
    EXPECT_FALSE(p.error) << line;
    for (const display::ScriptLine& l : p.lines)
        for (input::KeyWord k : l.keys) {
            out.push_back(input::key_char(k));
            if (input::key_char(k) == 0) out.push_back(input::key_scan(k));
        }
    return out;
}

std::string hex(const std::vector<int>& codes) {
    std::string out;
    char b[8];
    for (int c : codes) {
        std::snprintf(b, sizeof b, " %02X", c);
        out += b;
    }
    return out.empty() ? " (none)" : out;
}

// Each layout's keys give what the same keys give headless: a right Alt
// that is the layout's AltGr types the key's third character; a left Alt,
// or a right Alt where the layout has no AltGr, makes an Alt keystroke on
// the layout's letter; a character code page 437 lacks types nothing; the
// keypad is the grey keys unless NumLock or Shift makes it digits.
TEST_F(Layouts, KeysTypeWhatTheLayoutSaysAsHeadless) {
    using namespace place;
    const struct {
        const char* layout;
        bool num_lock;
        std::initializer_list<unsigned> keys;
        const char* script;  // the same headless; nullptr: no keystroke
        std::initializer_list<unsigned> then = {};  // keys pressed after those
    } cases[] = {
        {"us", false, {lalt, D}, "key ALT-D"},
        {"us", false, {ralt, D}, "key ALT-D"},  // no AltGr on us: the right Alt is an Alt
        {"us", false, {ralt, Q}, "key ALT-Q"},
        {"us", false, {lctrl, D}, "key CTRL-D"},
        {"us", false, {backslash}, "type \\"},
        {"us", false, {lshift, backslash}, "type |"},
        {"us", false, {lshift, n2}, "type @"},
        {"de", false, {ralt, Q}, "type @"},
        {"de", false, {ralt, M}, "type \xC2\xB5"},  // µ
        {"de", false, {ralt, minus}, "type \\"},
        {"de", false, {ralt, iso_less}, "type |"},
        {"de", false, {lalt, D}, "key ALT-D"},
        {"de", false, {ralt, E}, nullptr},          // €
        {"de", false, {equals}, "type \xC3\xA9", {E}},  // dead ´, then e: é
        {"de", false, {tilde}, "type \xC3\xAA", {E}},   // dead ^, then e: ê
        {"fr", false, {ralt, E}, nullptr},          // €
        {"fr", false, {ralt, n8}, "type \\"},
        {"fr", false, {n1}, "type &"},
        {"fr", false, {lshift, n1}, "type 1"},
        {"fr", false, {lalt, Q}, "key ALT-A"},      // AZERTY: the letter on the key
        {"es", false, {ralt, E}, nullptr},          // €
        {"es", false, {ralt, n2}, "type @"},
        {"es", false, {ralt, tilde}, "type \\"},
        {"cz", false, {ralt, Q}, "type \\"},
        {"cz", false, {ralt, W}, "type |"},
        {"cz", false, {ralt, V}, "type @"},
        {"cz", false, {lalt, D}, "key ALT-D"},
        {"hu", false, {ralt, Q}, "type \\"},
        {"hu", false, {ralt, W}, "type |"},
        {"hu", false, {ralt, V}, "type @"},
        {"hu", false, {lalt, D}, "key ALT-D"},
        {"pl", false, {ralt, A}, nullptr},          // ą
        {"pl", false, {ralt, E}, nullptr},          // ę
        {"pl", false, {lalt, D}, "key ALT-D"},
        {"ru", false, {D}, nullptr},                // в
        {"ru", false, {lalt, D}, "key ALT-D"},      // the key with D on it
        {"ru", false, {ralt, D}, "key ALT-D"},      // no AltGr on ru
        {"ru", false, {lctrl, D}, "key CTRL-D"},
        {"ru", false, {backslash}, "type \\"},
        {"us -variant dvorak", false, {D}, "type e"},
        {"us -variant dvorak", false, {lalt, H}, "key ALT-D"},
        {"us -variant dvorak", false, {slash}, "type z"},
        // The keypad.
        {"us", false, {kp7}, "key HOME"},
        {"us", false, {kp8}, "key UP"},
        {"us", false, {kp9}, "key PGUP"},
        {"us", false, {kp4}, "key LEFT"},
        {"us", false, {kp5}, nullptr},
        {"us", false, {kp6}, "key RIGHT"},
        {"us", false, {kp1}, "key END"},
        {"us", false, {kp2}, "key DOWN"},
        {"us", false, {kp3}, "key PGDN"},
        {"us", false, {kp0}, "key INS"},
        {"us", false, {kp_dot}, "key DEL"},
        {"us", false, {lctrl, kp4}, "key EXT 0x73"},  // Ctrl+Left
        {"us", false, {lctrl, kp9}, "key EXT 0x84"},  // Ctrl+PgUp
        {"us", false, {lshift, kp7}, "key HOME"},  // Shift: the same key
        {"us", true, {kp7}, "type 7"},
        {"us", true, {kp_dot}, "type ."},
        {"us", true, {lshift, kp7}, "key HOME"},
        {"us", true, {lshift, kp3}, "key PGDN"},
        {"de", true, {kp_dot}, "type ,"},
        {"de", false, {kp_dot}, "key DEL"},
        {"cz", false, {kp2}, "key DOWN"},
    };
    for (const auto& c : cases) {
        std::string keys;
        for (unsigned k : c.keys) keys += " " + std::to_string(k);
        if (c.then.size() != 0) keys += " then";
        for (unsigned k : c.then) keys += " " + std::to_string(k);
        SCOPED_TRACE(std::string(c.layout) + (c.num_lock ? ", NumLock on," : "") + " keys" + keys);
        ASSERT_TRUE(set_layout(c.layout)) << "setxkbmap refused the layout";
        set_num_lock(c.num_lock);
        const std::vector<int> want = headless(c.script);
        const std::vector<int> got = codes_of(c.keys, c.then);
        EXPECT_EQ(got, want) << "got" << hex(got) << ", headless" << hex(want);
    }
}

TEST_F(RealWindow, AltEnterTogglesFullScreenAndNeverReachesTheProgram) {
    auto full = [&] { return (SDL_GetWindowFlags(win->sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    ASSERT_FALSE(full());
    key(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(no_key());
    EXPECT_TRUE(full());
    SDL_Event again{};  // held down: the repeats change nothing
    again.type = SDL_KEYDOWN;
    again.key.repeat = 1;
    again.key.keysym.sym = SDLK_RETURN;
    again.key.keysym.mod = KMOD_RALT;
    SDL_PushEvent(&again);
    EXPECT_TRUE(no_key());
    EXPECT_TRUE(full());
    key(SDLK_KP_ENTER, KMOD_RALT);
    EXPECT_TRUE(no_key());
    EXPECT_FALSE(full());
    key(SDLK_RETURN);
    ASSERT_EQ(kbhit(), 1) << "Enter alone is the program's";
    EXPECT_EQ(getch(), 13);
    EXPECT_TRUE(no_key());
}

TEST_F(RealWindow, HostPointerDrivesTheMouseAndClicksArrive) {
    mouse_call(0);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = w / 2;
    e.motion.y = h / 2;
    SDL_PushEvent(&e);
    testsupport::MouseRegs r = mouse_call(3);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 320);
    EXPECT_EQ(r.dx, 240);

    button(SDL_MOUSEBUTTONDOWN, w / 4, h / 4);
    button(SDL_MOUSEBUTTONUP, w / 4, h / 4);
    r = mouse_call(3);
    EXPECT_EQ(r.bx, 1) << "a quick click is still seen once";
    EXPECT_EQ(r.cx, 160);
    EXPECT_EQ(r.dx, 120);
    EXPECT_EQ(mouse_call(3).bx, 0);
}

TEST_F(RealWindow, PointerHasTheProgramsShapeOnlyWhileShown) {
    mouse_call(0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "hidden by the driver after a reset";
    mouse_call(1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor()) << "the arrow of the program";
    // The arrow grows with the picture when the window does.
    const SDL_Cursor* at_2 = SDL_GetCursor();
    SDL_SetWindowSize(win->sdl_window(), 1920, 1440);
    EXPECT_TRUE(eventually(*win, [&] { return SDL_GetCursor() != at_2; }));
    mouse_call(2);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    mouse_call(1);
    input::set_mouse_present(false);  // without a driver the host's pointer is the one
    win->pointer_changed();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
}

TEST_F(RealWindow, ClickWithoutMotionActsWhereTheProgramSetThePointer) {
    mouse_call(0);
    mouse_call(1);
    host_pointer_to(100, 100);
    ASSERT_TRUE(eventually(*win, [] { return input::mouse().x == 50 && input::mouse().y == 50; }));
    mouse_call(4, 612, 40);  // back onto a field
    EXPECT_TRUE(host_pointer_at(wx + 1224, wy + 80));
    ASSERT_TRUE(xdotool("click 1"));
    testsupport::MouseRegs r{};
    ASSERT_TRUE(eventually(*win, [&] { return (r = mouse_call(3)).bx != 0; }));
    EXPECT_EQ(r.cx, 612);
    EXPECT_EQ(r.dx, 40);
    // The warp's own motion did not move the program's pointer either: once
    // it has come, the position is still the program's.
    mouse_call(4, 613, 41);
    ASSERT_TRUE(eventually(*win, [&] { return !win->warp_pending(); }));
    win->take_events();
    EXPECT_EQ(input::mouse().x, 613);
    EXPECT_EQ(input::mouse().y, 41);
}

TEST_F(RealWindow, OutsideTheWindowTheProgramsPositionStands) {
    mouse_call(0);
    mouse_call(1);
    mouse_call(4, 100, 100);
    EXPECT_TRUE(host_pointer_at(0, 0)) << "the host pointer elsewhere is not taken";
    EXPECT_FALSE(win->warp_pending()) << "no warp was made, so no motion of one is to come";
    win->take_events();
    EXPECT_EQ(input::mouse().x, 100);
    EXPECT_EQ(input::mouse().y, 100);
    host_pointer_to(640, 480);  // until it comes back
    EXPECT_TRUE(eventually(*win, [] { return input::mouse().x == 320 && input::mouse().y == 240; }));
}

TEST_F(RealWindow, MotionRedrawsNothingAndAChangeSendsOnlyItsPart) {
    _setvideomode(_VRES16COLOR);
    mouse_call(0);
    mouse_call(1);
    host_pointer_to(10, 10);
    win->present();
    const uint64_t presents = win->presents(), full = win->full_presents();
    std::string moves;
    for (int i = 1; i <= 40; ++i)
        moves += " mousemove " + std::to_string(wx + 10 + 25 * i) + " " + std::to_string(wy + 10 + 20 * i);
    ASSERT_TRUE(xdotool(moves.substr(1)));
    ASSERT_TRUE(eventually(*win, [] { return input::mouse().x == 505 && input::mouse().y == 405; }));
    EXPECT_EQ(win->presents(), presents) << "pointer motion sent no pixels";

    _setcolor(4);
    _rectangle(_GFILLINTERIOR, 0, 0, 7, 15);
    win->poll();
    EXPECT_EQ(win->presents(), presents + 1);
    EXPECT_EQ(win->full_presents(), full) << "one changed cell is not the whole window";
    _setvideomode(_DEFAULTMODE);
}

TEST_F(RealWindow, ClosingTheWindowEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            for (;;) kbhit();
        },
        ::testing::ExitedWithCode(0), "");
}

// The program itself in the window of the test's X server, on a drive of
// its own: its process, its standard error in the tree's "stderr".
pid_t start_in_window(const dostest::Tree& tree) {
    tree.dir("c");
    tree.dir("home");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DIRASSIST_DRIVE_C", tree.path("c").c_str(), 1);
        ::setenv("HOME", tree.path("home").c_str(), 1);
        ::unsetenv("DIRASSIST_SCRIPT");
        if (::chdir(tree.path("c").c_str()) != 0) ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        const int err = ::open(tree.path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 1);
        ::dup2(err >= 0 ? err : null, 2);
        ::execl(DIRASSIST_BINARY, DIRASSIST_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Whether the program ended within 10 s (killed otherwise), with its status.
bool ended_normally(pid_t pid, const dostest::Tree& tree, std::string* why) {
    int status = 0;
    const bool done = testsupport::until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10);
    if (!done) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        *why = "it did not end";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *why = (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : "ended by signal " + std::to_string(WTERMSIG(status))) +
           "; its standard error: " + tree.read("stderr");
    return false;
}

// The program in the window, shown and given the keyboard.
struct ProgramWindow : ::testing::Test {
    dostest::Tree tree;
    pid_t pid = -1;
    void SetUp() override {
        if (!server()) GTEST_SKIP() << "no virtual X server of the test's own could be started";
        ::setenv("DISPLAY", server()->display().c_str(), 1);
        pid = start_in_window(tree);
        EXPECT_TRUE(xdotool("search --sync --onlyvisible --name \"DOS Directory Assistance\" windowfocus --sync"));
    }
    // A test that stopped early leaves no program behind.
    void TearDown() override {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The pointer rests on "7=File Directory" when the function-code prompt
// comes back and puts the pointer on the code field; a click without
// moving the mouse must act on the code field (nothing), so that ESC then
// ends the run at the prompt.
TEST_F(ProgramWindow, ClickAfterThePromptMovedThePointerActsOnTheCodeField) {
    // The window opens at twice the size; where the picture lies is asked of
    // the server (its origin, the window's inside), not assumed.
    int ox = -1, oy = -1;
    if (FILE* g = ::popen("xdotool search --onlyvisible --name \"DOS Directory Assistance\" "
                          "getwindowgeometry --shell 2>/dev/null",
                          "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, g)) {
            std::sscanf(line, "X=%d", &ox);
            std::sscanf(line, "Y=%d", &oy);
        }
        ::pclose(g);
    }
    ASSERT_GE(ox, 0) << "the window's place could not be read";
    ASSERT_GE(oy, 0) << "the window's place could not be read";
    EXPECT_TRUE(xdotool("mousemove " + std::to_string(ox + 2 * 500) + " " + std::to_string(oy + 2 * 168)));
    EXPECT_TRUE(xdotool("key 9"));  // not a code: the prompt comes again
    const bool moved = testsupport::until([&] { return host_pointer_at(ox + 2 * 612, oy + 2 * 40); }, 5);
    EXPECT_TRUE(moved) << "the host pointer was not moved onto the code field";
    EXPECT_TRUE(xdotool("click 1"));
    EXPECT_TRUE(xdotool("key Escape"));
    std::string why;
    EXPECT_TRUE(ended_normally(pid, tree, &why)) << "ESC did not end the run (the click started a function?): " << why;
}

// An error the X server sends back for one of the window's requests does not
// end the run: here the answer to a drag from a window that has gone, which
// any client of the desktop can start.
TEST_F(ProgramWindow, AnErrorTheServerSendsBackEndsNothing) {
    unsigned long id = 0;
    if (FILE* g = ::popen("xdotool search --onlyvisible --name \"DOS Directory Assistance\" 2>/dev/null", "r")) {
        if (std::fscanf(g, "%lu", &id) != 1) id = 0;
        ::pclose(g);
    }
    ASSERT_NE(id, 0u) << "the window's id could not be read";
    ASSERT_TRUE(testsupport::drag_from_a_gone_window(server()->display(), id));
    // The window answers the drag, the server refuses the answer: the note
    // says so, or the run has ended.
    int status = 0;
    bool gone = false;
    const bool noted = testsupport::until(
        [&] {
            gone = ::waitpid(pid, &status, WNOHANG) == pid;
            return gone || tree.read("stderr").find("refused a request") != std::string::npos;
        },
        10);
    ASSERT_FALSE(gone) << "the error ended the run; its standard error: " << tree.read("stderr");
    EXPECT_TRUE(noted) << "no error was noted: " << tree.read("stderr");
    EXPECT_TRUE(xdotool("key Escape"));
    std::string why;
    EXPECT_TRUE(ended_normally(pid, tree, &why)) << why;
}

// The window's size on desktops of several sizes, each a virtual X server.
TEST(DesktopScale, WindowIsTheLargestWholeNumberThatFits) {
    const struct {
        int w, h, win_w;
    } cases[] = {{1024, 768, 640}, {2560, 1440, 1920}, {3840, 2160, 2560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::string error;
        auto x = testsupport::XServer::start(c.w, c.h, &error);
        if (!x) GTEST_SKIP() << error;
        auto win = display::Window::open(&error);
        ASSERT_TRUE(win) << error;
        int w = 0, h = 0;
        SDL_GetWindowSize(win->sdl_window(), &w, &h);
        EXPECT_EQ(w, c.win_w);
        EXPECT_EQ(h * 4, w * 3);
    }
}

}  // namespace
