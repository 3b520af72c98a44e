#include "display/window.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "input/input.h"
#include "input/sdl_keys.h"

namespace pc::display {
namespace {

constexpr uint32_t kBlinkMs = 266;     // text cursor on and off
constexpr uint32_t kPresentMs = 20;    // during long work, at most this often
constexpr int kWaitMs = 10;            // one wait for input
constexpr double kSlowPresentMs = 2.0;  // a redraw slower than this is drawn in software

// The mouse pointer: an arrow, B the outline, W the inside; hot spot at the tip.
constexpr std::array<const char*, 19> kArrow = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......",
    "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..",
    "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....", "BWB..BWWB...",
    "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BB...",
};

uint8_t button_mask(uint8_t sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return input::kLeft;
    case SDL_BUTTON_RIGHT: return input::kRight;
    case SDL_BUTTON_MIDDLE: return input::kMiddle;
    default: return 0;
    }
}

bool set(const char* env) { return env && *env; }

bool same_cursor(const hooks::TextCursor& a, const hooks::TextCursor& b) {
    return a.visible == b.visible && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
           a.color == b.color;
}

}  // namespace

void compose(const hooks::Frame& f, const hooks::TextCursor& cur, bool blink,
             const input::MouseState& m, uint32_t* out, int stride) {
    auto row = [&](int y) { return out + static_cast<std::ptrdiff_t>(y) * stride; };
    for (int y = 0; y < f.height; ++y) {
        uint32_t* o = row(y);
        const uint8_t* in = f.pixels + static_cast<std::size_t>(y) * f.width;
        for (int x = 0; x < f.width; ++x) o[x] = 0xFF000000u | f.rgb[in[x]];
    }
    if (cur.visible && blink) {
        const uint32_t c = 0xFF000000u | f.rgb[cur.color];
        for (int y = std::max(cur.y, 0); y < std::min(cur.y + cur.h, f.height); ++y)
            for (int x = std::max(cur.x, 0); x < std::min(cur.x + cur.w, f.width); ++x) row(y)[x] = c;
    }
    if (m.visible()) {
        // The pointer's position is in 640 x 480 units whatever the mode.
        const int px = m.x * f.width / input::kMouseWidth;
        const int py = m.y * f.height / input::kMouseHeight;
        for (int dy = 0; dy < static_cast<int>(kArrow.size()) && py + dy < f.height; ++dy)
            for (int dx = 0; kArrow[dy][dx] && px + dx < f.width; ++dx) {
                const char a = kArrow[dy][dx];
                if (a != '.') row(py + dy)[px + dx] = a == 'W' ? 0xFFFFFFFFu : 0xFF000000u;
            }
    }
}

SDL_Rect fit_4_3(int w, int h) {
    SDL_Rect r{0, 0, w, h};
    if (w * 3 > h * 4) r.w = h * 4 / 3;
    else r.h = w * 3 / 4;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

std::unique_ptr<Window> Window::open(std::string* error) {
    // Without a display server SDL would fall back to drawing off screen; a
    // window nobody can see is no use, so that counts as no display.
    const bool chosen_driver = set(std::getenv("SDL_VIDEODRIVER"));
    if (!chosen_driver && !set(std::getenv("DISPLAY")) && !set(std::getenv("WAYLAND_DISPLAY"))) {
        if (error) *error = "DISPLAY is not set";
        return nullptr;
    }
    if (!chosen_driver && !set(std::getenv("WAYLAND_DISPLAY")))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");  // only X can answer
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!chosen_driver && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) *error = "no X11 or Wayland server answered";
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window);
    // Twice the 640 x 480 screen when that fits the desktop, else as it is.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 1280 && usable.h >= 960)
        scale = 2;
    w->window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
    if (!w->window_) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 320, 240);
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // Each blink of the text cursor redraws the whole window. That is free
    // on a GPU; drawn in software (the software renderer, or OpenGL on a
    // software rasteriser as under Xvfb) it would cost a few percent of a
    // CPU while the program only waits for a key. So the cursor blinks only
    // with a hardware renderer, and stops blinking (stays on) once redraws
    // turn out slow (see present()).
    SDL_RendererInfo info{};
    w->blinks_ = SDL_GetRendererInfo(w->renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    SDL_StartTextInput();
    w->present();
    return w;
}

Window::~Window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (!host_cursor_shown_) SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::blink_on() const { return !blinks_ || (SDL_GetTicks() / kBlinkMs) % 2 == 0; }

void Window::check_cursor() {
    const hooks::TextCursor c = hooks::text_cursor();
    if (!same_cursor(c, drawn_cursor_) || (c.visible && blink_on() != drawn_blink_)) dirty_ = true;
}

void Window::pointer_from_window(int wx, int wy) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect v = fit_4_3(w, h);
    if (v.w <= 0 || v.h <= 0) return;
    input::host_pointer((wx - v.x) * input::kMouseWidth / v.w, (wy - v.y) * input::kMouseHeight / v.h);
    if (input::mouse().visible()) dirty_ = true;
}

bool Window::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window ends the run. Events are only taken at waits and
        // presents, between the program's steps, so no file call is cut short.
        std::exit(0);
    case SDL_WINDOWEVENT:
        dirty_ = true;
        // Buttons held when the window loses the focus may come up where it
        // never hears of it: they count as up, so no wait for a release is
        // left hanging on them.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input::mouse().held != 0) {
            input::host_buttons_up(input::mouse().held);
            return true;
        }
        return false;
    case SDL_KEYDOWN: {
        const auto k = input::key_from_sdl(e.key.keysym.sym, e.key.keysym.mod);
        swallow_text_ = k && (e.key.keysym.mod & (KMOD_ALT | KMOD_CTRL));
        if (k) input::host_key(*k);
        return k.has_value();
    }
    case SDL_TEXTINPUT: {
        if (swallow_text_) {
            swallow_text_ = false;
            return false;
        }
        for (std::string_view ch : input::utf8_chars(e.text.text))
            if (const auto codes = input::cp437_from_utf8(ch); codes && codes->size() == 1)
                input::host_key(input::key_for_char((*codes)[0]));
        return true;
    }
    case SDL_MOUSEMOTION:
        pointer_from_window(e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        pointer_from_window(e.button.x, e.button.y);
        const uint8_t m = button_mask(e.button.button);
        if (e.type == SDL_MOUSEBUTTONDOWN) input::host_buttons_down(m);
        else input::host_buttons_up(m);
        return true;
    }
    default:
        return false;
    }
}

bool Window::pump() {
    bool input = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input |= handle(e);
    return input;
}

void Window::wait() {
    bool got = pump();
    check_cursor();
    if (dirty_) present();
    if (got) return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, kWaitMs)) {
        handle(e);
        pump();
    }
    check_cursor();
    if (dirty_) present();
}

void Window::screen_changed() {
    dirty_ = true;
    if (SDL_GetTicks() - last_present_ >= kPresentMs) {
        pump();
        present();
    }
}

// Only presents: events (a close among them) wait for the program's next
// wait or drawing, so a DOS call is never the place where the run ends.
void Window::catch_up() {
    if (dirty_ && SDL_GetTicks() - last_present_ >= kPresentMs) present();
}

void Window::pointer_changed() {
    dirty_ = true;
    // Over the window the host pointer is hidden while the program's is shown.
    const bool want_host = !input::mouse().visible();
    if (want_host != host_cursor_shown_) {
        SDL_ShowCursor(want_host ? SDL_ENABLE : SDL_DISABLE);
        host_cursor_shown_ = want_host;
    }
}

void Window::present() {
    const uint64_t started = SDL_GetPerformanceCounter();
    const hooks::Frame f = hooks::frame();
    const hooks::TextCursor cur = hooks::text_cursor();
    const bool blink = blink_on();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (f.width > 0 && f.height > 0 && f.pixels) {
        if (!texture_ || tex_w_ != f.width || tex_h_ != f.height) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
            tex_w_ = f.width;
            tex_h_ = f.height;
        }
        void* mem = nullptr;
        int pitch = 0;
        if (texture_ && SDL_LockTexture(texture_, nullptr, &mem, &pitch) == 0) {
            compose(f, cur, blink, input::mouse(), static_cast<uint32_t*>(mem), pitch / 4);
            SDL_UnlockTexture(texture_);
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(renderer_, &ow, &oh);
            const SDL_Rect view = fit_4_3(ow, oh);
            SDL_RenderCopy(renderer_, texture_, nullptr, &view);
        }
    }
    SDL_RenderPresent(renderer_);
    last_present_ = SDL_GetTicks();
    const double ms = 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - started) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    if (blinks_ && ms > kSlowPresentMs && ++slow_presents_ >= 3) blinks_ = false;
    dirty_ = false;
    drawn_cursor_ = cur;
    drawn_blink_ = blink;
}

}  // namespace pc::display
