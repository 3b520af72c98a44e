// The window: the picture it shows (framebuffer with the cursor and pointer
// drawn over it), and, under an X server, keys and clicks sent to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/window.h"
#include "hooks.h"
#include "input/input.h"
#include "support/mouse_call.h"
#include "pc/conio.h"
#include "pc/graph.h"
#include "pc/regs.h"

namespace {

using namespace pc;

using testsupport::mouse_call;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

Picture picture(bool blink) {
    const hooks::Frame f = hooks::frame();
    Picture p{f.width, f.height, std::vector<uint32_t>(static_cast<std::size_t>(f.width) * f.height)};
    display::compose(f, hooks::text_cursor(), blink, input::mouse(), p.px.data(), p.w);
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
        _setvideomode(_DEFAULTMODE);
    }
    uint32_t blue = 0;
};

TEST_F(Composed, PointerIsDrawnOverThePictureOnlyWhileShown) {
    mouse_call(0);
    mouse_call(4, 100, 100);
    Picture p = picture(false);
    EXPECT_EQ(p.at(101, 102), blue) << "hidden after reset";
    mouse_call(1);
    p = picture(false);
    EXPECT_EQ(p.at(100, 100), 0xFF000000u) << "outline at the tip";
    EXPECT_EQ(p.at(101, 102), 0xFFFFFFFFu) << "inside";
    EXPECT_EQ(p.at(111, 100), blue) << "beside the arrow";
    EXPECT_EQ(hooks::frame().pixels[102 * 640 + 101], 1) << "the framebuffer is untouched";
    mouse_call(2);
    EXPECT_EQ(picture(false).at(101, 102), blue);
}

TEST_F(Composed, PointerScalesWithTheMode) {
    ASSERT_NE(_setvideomode(_MRES16COLOR), 0);
    mouse_call(0);
    mouse_call(1);
    const Picture p = picture(false);
    ASSERT_EQ(p.w, 320);
    EXPECT_EQ(p.at(161, 102), 0xFFFFFFFFu) << "640 x 480 position 320, 240 is 160, 100 here";
}

TEST_F(Composed, TextCursorBlinksOverThePicture) {
    _settextcolor(14);
    _settextposition(3, 5);
    _displaycursor(1);
    const hooks::TextCursor c = hooks::text_cursor();
    ASSERT_TRUE(c.visible);
    const uint32_t yellow = 0xFF000000u | hooks::frame().rgb[14];
    EXPECT_EQ(picture(true).at(c.x, c.y + c.h - 1), yellow);
    EXPECT_EQ(picture(false).at(c.x, c.y + c.h - 1), blue);
    EXPECT_EQ(hooks::frame().pixels[(c.y + c.h - 1) * 640 + c.x], 1);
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

// ---- A real window (needs an X server; skipped without one) -------------------

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        input::reset();
        std::string error;
        win = display::Window::open(&error);
        if (!win) GTEST_SKIP() << "no display server: " << error;
        display::set_active(win.get());
        SDL_GetWindowSize(win->sdl_window(), &w, &h);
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
    std::unique_ptr<display::Window> win;
    int w = 0, h = 0;
};

TEST_F(RealWindow, IsTitledAndShowsThe4To3Screen) {
    EXPECT_STREQ(SDL_GetWindowTitle(win->sdl_window()), "DOS Directory Assistance");
    EXPECT_GE(w, 640);
    EXPECT_EQ(w * 3, h * 4);
    EXPECT_EQ(w % 640, 0) << "a whole scale factor";
    EXPECT_TRUE(SDL_GetWindowFlags(win->sdl_window()) & SDL_WINDOW_RESIZABLE);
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
    std::vector<int> got;
    while (kbhit()) got.push_back(getch());
    EXPECT_EQ(got, (std::vector<int>{0, 0x3B, 0x82, 0, 0x20, 'a', 3, 13}));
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

TEST_F(RealWindow, HostPointerIsHiddenWhileTheProgramShowsItsOwn) {
    mouse_call(0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    mouse_call(1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    mouse_call(4, 5, 5);
    int hx = 0, hy = 0;
    SDL_GetMouseState(&hx, &hy);
    mouse_call(4, 600, 400);
    int hx2 = 0, hy2 = 0;
    SDL_GetMouseState(&hx2, &hy2);
    EXPECT_EQ(hx, hx2) << "the host pointer is never moved";
    EXPECT_EQ(hy, hy2);
    mouse_call(2);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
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

}  // namespace
