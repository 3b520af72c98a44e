// SPDX-License-Identifier: MIT
#include "display/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "display/sdl_keys.h"
#include "display/x11_errors.h"
#include "input/input.h"
#include "library.h"

// SDL and the libraries it brings (X11, Wayland, sound servers: some fifty)
// are loaded when a window is opened, not when the program starts (see
// library.h): a headless run never maps them. Every SDL function this file
// calls is found in the library then; the names below stand for those
// functions.
namespace pc::display {
namespace {

#define DIRASSIST_SDL_FUNCTIONS(X) \
    X(SDL_CreateColorCursor) \
    X(SDL_CreateRGBSurfaceWithFormat) \
    X(SDL_CreateRGBSurfaceWithFormatFrom) \
    X(SDL_CreateWindow) \
    X(SDL_DestroyWindow) \
    X(SDL_EventState) \
    X(SDL_FillRect) \
    X(SDL_FlushEvent) \
    X(SDL_FreeCursor) \
    X(SDL_FreeSurface) \
    X(SDL_GetCurrentVideoDriver) \
    X(SDL_GetDefaultCursor) \
    X(SDL_GetDisplayUsableBounds) \
    X(SDL_GetError) \
    X(SDL_GetMouseFocus) \
    X(SDL_GetTicks) \
    X(SDL_GetWindowFlags) \
    X(SDL_GetWindowSize) \
    X(SDL_GetWindowSurface) \
    X(SDL_InitSubSystem) \
    X(SDL_LockSurface) \
    X(SDL_MapRGB) \
    X(SDL_PeepEvents) \
    X(SDL_PollEvent) \
    X(SDL_PumpEvents) \
    X(SDL_QuitSubSystem) \
    X(SDL_SetCursor) \
    X(SDL_SetHint) \
    X(SDL_SetWindowFullscreen) \
    X(SDL_SetWindowMinimumSize) \
    X(SDL_SetWindowTitle) \
    X(SDL_ShowCursor) \
    X(SDL_StartTextInput) \
    X(SDL_UnionRect) \
    X(SDL_UnlockSurface) \
    X(SDL_UpdateWindowSurface) \
    X(SDL_UpdateWindowSurfaceRects) \
    X(SDL_UpperBlit) \
    X(SDL_WaitEventTimeout) \
    X(SDL_WarpMouseInWindow)

PC_LIBRARY_TABLE(SdlFunctions, sdl, "SDL", "libSDL2-2.0.so.0", DIRASSIST_SDL_FUNCTIONS)

}  // namespace
}  // namespace pc::display

#define SDL_CreateColorCursor ::pc::display::sdl().SDL_CreateColorCursor
#define SDL_CreateRGBSurfaceWithFormat ::pc::display::sdl().SDL_CreateRGBSurfaceWithFormat
#define SDL_CreateRGBSurfaceWithFormatFrom ::pc::display::sdl().SDL_CreateRGBSurfaceWithFormatFrom
#define SDL_CreateWindow ::pc::display::sdl().SDL_CreateWindow
#define SDL_DestroyWindow ::pc::display::sdl().SDL_DestroyWindow
#define SDL_EventState ::pc::display::sdl().SDL_EventState
#define SDL_FillRect ::pc::display::sdl().SDL_FillRect
#define SDL_FlushEvent ::pc::display::sdl().SDL_FlushEvent
#define SDL_FreeCursor ::pc::display::sdl().SDL_FreeCursor
#define SDL_FreeSurface ::pc::display::sdl().SDL_FreeSurface
#define SDL_GetCurrentVideoDriver ::pc::display::sdl().SDL_GetCurrentVideoDriver
#define SDL_GetDefaultCursor ::pc::display::sdl().SDL_GetDefaultCursor
#define SDL_GetDisplayUsableBounds ::pc::display::sdl().SDL_GetDisplayUsableBounds
#define SDL_GetError ::pc::display::sdl().SDL_GetError
#define SDL_GetMouseFocus ::pc::display::sdl().SDL_GetMouseFocus
#define SDL_GetTicks ::pc::display::sdl().SDL_GetTicks
#define SDL_GetWindowFlags ::pc::display::sdl().SDL_GetWindowFlags
#define SDL_GetWindowSize ::pc::display::sdl().SDL_GetWindowSize
#define SDL_GetWindowSurface ::pc::display::sdl().SDL_GetWindowSurface
#define SDL_InitSubSystem ::pc::display::sdl().SDL_InitSubSystem
#define SDL_LockSurface ::pc::display::sdl().SDL_LockSurface
#define SDL_MapRGB ::pc::display::sdl().SDL_MapRGB
#define SDL_PeepEvents ::pc::display::sdl().SDL_PeepEvents
#define SDL_PollEvent ::pc::display::sdl().SDL_PollEvent
#define SDL_PumpEvents ::pc::display::sdl().SDL_PumpEvents
#define SDL_QuitSubSystem ::pc::display::sdl().SDL_QuitSubSystem
#define SDL_SetCursor ::pc::display::sdl().SDL_SetCursor
#define SDL_SetHint ::pc::display::sdl().SDL_SetHint
#define SDL_SetWindowFullscreen ::pc::display::sdl().SDL_SetWindowFullscreen
#define SDL_SetWindowMinimumSize ::pc::display::sdl().SDL_SetWindowMinimumSize
#define SDL_SetWindowTitle ::pc::display::sdl().SDL_SetWindowTitle
#define SDL_ShowCursor ::pc::display::sdl().SDL_ShowCursor
#define SDL_StartTextInput ::pc::display::sdl().SDL_StartTextInput
#define SDL_UnionRect ::pc::display::sdl().SDL_UnionRect
#define SDL_UnlockSurface ::pc::display::sdl().SDL_UnlockSurface
#define SDL_UpdateWindowSurface ::pc::display::sdl().SDL_UpdateWindowSurface
#define SDL_UpdateWindowSurfaceRects ::pc::display::sdl().SDL_UpdateWindowSurfaceRects
#define SDL_UpperBlit ::pc::display::sdl().SDL_UpperBlit
#define SDL_WaitEventTimeout ::pc::display::sdl().SDL_WaitEventTimeout
#define SDL_WarpMouseInWindow ::pc::display::sdl().SDL_WarpMouseInWindow

namespace pc::display {
namespace {

constexpr uint32_t kBlinkMs = 266;     // text cursor on and off
constexpr uint32_t kPresentMs = 20;    // during long work, at most this often
constexpr uint32_t kIdleWaitMs = 500;  // longest wait for input when nothing blinks
constexpr int kMaxScale = 16;
constexpr std::size_t kMaxRects = 32;  // more changed bands than this go as one

// The mouse pointer: an arrow, B the outline, W the inside; hot spot at the tip.
constexpr std::array<const char*, 19> kArrow = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......",
    "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..",
    "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....", "BWB..BWWB...",
    "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BB...",
};
constexpr int kArrowW = 12, kArrowH = static_cast<int>(kArrow.size());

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

bool same_rect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The first window pixel along an axis of `view` pixels showing source pixel
// `s` of `fb` (nearest neighbour: window pixel d shows d * fb / view).
int first_shown(int s, int fb, int view) {
    return static_cast<int>((static_cast<int64_t>(s) * view + fb - 1) / fb);
}

}  // namespace

Scale parse_scale(const char* text) {
    Scale s;
    if (!text || !*text) return s;
    if (strcasecmp(text, "fit") == 0) {
        s.kind = Scale::Kind::fit;
        return s;
    }
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end == '\0' && n >= 1 && n <= kMaxScale) {
        s.kind = Scale::Kind::fixed;
        s.factor = static_cast<int>(n);
    }
    return s;
}

int whole_scale(int w, int h) {
    return std::clamp(std::min(w / input::kMouseWidth, h / input::kMouseHeight), 1, kMaxScale);
}

SDL_Rect fit_4_3(int w, int h) {
    SDL_Rect r{0, 0, w, h};
    if (w * 3 > h * 4) r.w = h * 4 / 3;
    else r.h = w * 3 / 4;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

SDL_Rect view_rect(int w, int h, const Scale& s) {
    if (s.kind == Scale::Kind::fit) return fit_4_3(w, h);
    const int n = s.kind == Scale::Kind::fixed ? s.factor : whole_scale(w, h);
    const int vw = input::kMouseWidth * n, vh = input::kMouseHeight * n;
    if (vw > w || vh > h) return fit_4_3(w, h);
    return SDL_Rect{(w - vw) / 2, (h - vh) / 2, vw, vh};
}

PointerImage pointer_image(int fb_w, int fb_h, int view_w, int view_h) {
    PointerImage p;
    if (fb_w <= 0 || fb_h <= 0) return p;
    p.w = std::max(1, first_shown(kArrowW, fb_w, view_w));
    p.h = std::max(1, first_shown(kArrowH, fb_h, view_h));
    p.argb.assign(static_cast<std::size_t>(p.w) * p.h, 0);
    for (int y = 0; y < p.h; ++y) {
        const char* row = kArrow[std::min(y * fb_h / view_h, kArrowH - 1)];
        for (int x = 0; x < p.w; ++x) {
            const char a = row[std::min(x * fb_w / view_w, kArrowW - 1)];
            if (a != '.') p.argb[static_cast<std::size_t>(y) * p.w + x] = a == 'W' ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    return p;
}

SDL_Rect draw_view(const hooks::Frame& f, const hooks::TextCursor& cur, const SDL_Rect& src,
                   const SDL_Rect& view, const std::array<uint32_t, 256>& lut, uint32_t* out,
                   int stride) {
    const int x0 = first_shown(std::max(src.x, 0), f.width, view.w);
    const int x1 = first_shown(std::min(src.x + src.w, f.width), f.width, view.w);
    const int y0 = first_shown(std::max(src.y, 0), f.height, view.h);
    const int y1 = first_shown(std::min(src.y + src.h, f.height), f.height, view.h);
    if (x0 >= x1 || y0 >= y1) return SDL_Rect{0, 0, 0, 0};
    std::vector<int> column(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) column[x - x0] = x * f.width / view.w;
    auto at = [&](int x, int y) { return out + static_cast<std::ptrdiff_t>(view.y + y) * stride + view.x + x; };
    int last_sy = -1;
    for (int y = y0; y < y1; ++y) {
        const int sy = y * f.height / view.h;
        if (sy == last_sy) {  // the same source row again: copy the one above
            std::memcpy(at(x0, y), at(x0, y - 1), sizeof(uint32_t) * (x1 - x0));
            continue;
        }
        last_sy = sy;
        const uint8_t* in = f.pixels + static_cast<std::size_t>(sy) * f.width;
        const bool cursor_row = cur.visible && sy >= cur.y && sy < cur.y + cur.h;
        uint32_t* o = at(x0, y);
        for (int x = x0; x < x1; ++x) {
            const int sx = column[x - x0];
            const bool on_cursor = cursor_row && sx >= cur.x && sx < cur.x + cur.w;
            *o++ = lut[on_cursor ? cur.color : in[sx]];
        }
    }
    return SDL_Rect{view.x + x0, view.y + y0, x1 - x0, y1 - y0};
}

std::unique_ptr<Window> Window::open(std::string* error, const Settings& s) {
    // Without a display server SDL would fall back to drawing off screen; a
    // window nobody can see is no use, so that counts as no display.
    const bool chosen_driver = set(std::getenv("SDL_VIDEODRIVER"));
    if (!chosen_driver && !set(std::getenv("DISPLAY")) && !set(std::getenv("WAYLAND_DISPLAY"))) {
        if (error) *error = "DISPLAY is not set";
        return nullptr;
    }
    if (!sdl().loaded) {
        if (error) *error = sdl().error;
        return nullptr;
    }
    const bool x11 = chosen_driver ? strcasecmp(std::getenv("SDL_VIDEODRIVER"), "x11") == 0
                                   : !set(std::getenv("WAYLAND_DISPLAY"));
    if (!chosen_driver && x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");  // only X can answer
    // Before SDL's X11 driver starts: its own handler passes every error on
    // to the one it found, to the last one as the window closes.
    if (x11) pass_over_x_errors();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A 16-colour picture needs no 3D driver: the window surface is drawn
    // by the CPU and sent to the server as it is (shared memory under X),
    // where a GPU-backed surface would load the whole OpenGL stack (tens
    // of megabytes and, without a GPU, a software rasteriser).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    w->scale_ = parse_scale(s.scale.c_str());
    int n = w->scale_.factor;
    if (w->scale_.kind != Scale::Kind::fixed) {
        SDL_Rect usable{0, 0, input::kMouseWidth, input::kMouseHeight};
        SDL_GetDisplayUsableBounds(0, &usable);
        n = whole_scale(usable.w, usable.h);
    }
    auto create = [&] {
        w->window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      input::kMouseWidth * n, input::kMouseHeight * n,
                                      SDL_WINDOW_RESIZABLE);
        return w->window_ && SDL_GetWindowSurface(w->window_);
    };
    if (!create() && w->window_) {
        // A video driver with no surface of its own (Wayland) can only give
        // one drawn through its 3D renderer.
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) create();
    }
    if (!w->window_ || !SDL_GetWindowSurface(w->window_)) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 320, 240);
    SDL_StartTextInput();
    // The server's own events come too: only they tell a right Alt that
    // is the layout's AltGr from one that is an Alt (SDL reports both as
    // the right Alt).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    w->pointer_changed();
    w->present();
    return w;
}

Window::~Window() {
    if (shadow_) SDL_FreeSurface(shadow_);
    if (window_) SDL_DestroyWindow(window_);
    if (arrow_) SDL_FreeCursor(arrow_);
    if (pointer_shape_ == PointerShape::none) SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::blink_on() const { return (SDL_GetTicks() / kBlinkMs) % 2 == 0; }

void Window::check_cursor() {
    const hooks::TextCursor c = hooks::text_cursor();
    if (!same_cursor(c, wanted_cursor_) || (c.visible && blink_on() != drawn_blink_)) dirty_ = true;
}

SDL_Rect Window::view() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return view_rect(w, h, scale_);
}

void Window::pointer_from_window(int wx, int wy) {
    const SDL_Rect v = view();
    if (v.w <= 0 || v.h <= 0) return;
    input::host_pointer((wx - v.x) * input::kMouseWidth / v.w, (wy - v.y) * input::kMouseHeight / v.h);
}

void Window::toggle_full_screen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_all_ = dirty_ = true;
}

bool Window::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window ends the run. Events are only taken at waits and
        // presents, between the program's steps, so no file call is cut short.
        stop(0);
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            redraw_all_ = dirty_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Buttons held when the window loses the focus may come up where
            // it never hears of it: they count as up, so no wait for a
            // release is left hanging on them.
            if (input::mouse().held != 0) {
                input::host_buttons_up(input::mouse().held);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    case SDL_SYSWMEVENT:
        // Each comes just before the events SDL makes of it: a key press's
        // before its key-down.
        host_alt_ = input::x11_alt_held(e);
        return false;
    case SDL_KEYDOWN: {
        const SDL_Keycode sym = e.key.keysym.sym;
        const uint16_t mod = e.key.keysym.mod;
        const std::optional<bool> host_alt = host_alt_;
        host_alt_.reset();
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) && !(mod & KMOD_CTRL)) {
            // Alt+Enter belongs to the window: full screen on and off.
            if (!e.key.repeat) toggle_full_screen();
            swallow_text_ = false;
            return false;
        }
        input::HostKey hk;
        hk.sym = sym;
        hk.mod = mod;
        hk.scancode = e.key.keysym.scancode;
        hk.altgr = host_alt.has_value() && !*host_alt;
        const auto k = input::key_from_sdl(hk);
        swallow_text_ = k && (mod & (KMOD_ALT | KMOD_CTRL));
        if (k) input::host_type(*k);
        return k.has_value();
    }
    case SDL_TEXTINPUT: {
        if (swallow_text_) {
            swallow_text_ = false;
            return false;
        }
        for (std::string_view ch : input::utf8_chars(e.text.text))
            if (const auto codes = input::cp437_from_utf8(ch); codes && codes->size() == 1)
                input::host_type(input::key_for_char((*codes)[0]));
        return true;
    }
    case SDL_MOUSEMOTION:
        if (warped_) {
            warped_ = false;
            if (e.motion.x == warp_x_ && e.motion.y == warp_y_) return false;  // our own warp
        }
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

void Window::poll() {
    pump();
    check_cursor();
    if (dirty_) present();
}

void Window::wait() {
    bool got = pump();
    check_cursor();
    if (dirty_) present();
    if (got) return;
    // Sleep until an event comes or the text cursor is due to blink: a
    // program waiting for a key costs no CPU between the two.
    const uint32_t now = SDL_GetTicks();
    const uint32_t until_blink = kBlinkMs - now % kBlinkMs;
    const uint32_t timeout = hooks::text_cursor().visible ? until_blink : kIdleWaitMs;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(timeout))) {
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

// The program's pointer is the host pointer over the window, in the arrow
// shape while the driver shows it and invisible while the driver hides it;
// without a driver the host's own pointer stays. Moving the mouse therefore
// redraws nothing.
void Window::pointer_changed() {
    const input::MouseState& m = input::mouse();
    const PointerShape want = !m.present ? PointerShape::host
                              : m.visible() ? PointerShape::program
                                            : PointerShape::none;
    if (want == PointerShape::program) update_pointer_shape();
    if (want == pointer_shape_) return;
    if (want == PointerShape::program) SDL_SetCursor(arrow_);
    else if (pointer_shape_ == PointerShape::program) SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_ShowCursor(want == PointerShape::none ? SDL_DISABLE : SDL_ENABLE);
    pointer_shape_ = want;
}

// The arrow at the size the picture is shown at: remade when the mode or
// the window's scale changes.
void Window::update_pointer_shape() {
    const hooks::Frame f = hooks::frame();
    const SDL_Rect v = view();
    const int key[4] = {f.width, f.height, v.w, v.h};
    if (arrow_ && std::equal(key, key + 4, arrow_key_)) return;
    if (f.width <= 0 || f.height <= 0 || v.w <= 0 || v.h <= 0) return;
    PointerImage img = pointer_image(f.width, f.height, v.w, v.h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.argb.data(), img.w, img.h, 32, img.w * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* c = s ? SDL_CreateColorCursor(s, 0, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!c) return;  // the last arrow (or the host's pointer) stays
    if (pointer_shape_ == PointerShape::program) SDL_SetCursor(c);
    if (arrow_) SDL_FreeCursor(arrow_);
    arrow_ = c;
    std::copy(key, key + 4, arrow_key_);
}

// The program moved its pointer: when the host pointer is over the focused
// window it goes there too, so that a click without moving the mouse acts
// where the pointer is drawn. Motion the server reported before, and the
// motion of the warp itself, are dropped: the program's position stands.
// Elsewhere the host pointer is left alone until it comes back.
void Window::pointer_set() {
    if (SDL_GetMouseFocus() != window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return;
    const SDL_Rect v = view();
    const input::MouseState& m = input::mouse();
    warp_x_ = v.x + first_shown(m.x, input::kMouseWidth, v.w);
    warp_y_ = v.y + first_shown(m.y, input::kMouseHeight, v.h);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    SDL_WarpMouseInWindow(window_, warp_x_, warp_y_);
    SDL_PumpEvents();
    warped_ = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 0;
    SDL_FlushEvent(SDL_MOUSEMOTION);
}

// The framebuffer rectangles that differ from what the window shows: the
// pixel bands of the cells the adapter changed, and the text cursor where
// it was and where it is.
std::vector<SDL_Rect> Window::changed_rects(const video::Adapter::Changes& changes, const hooks::TextCursor& cur) const {
    std::vector<SDL_Rect> rects;
    const video::Adapter& a = video::adapter();
    const int cols = a.mode().cols, h = a.mode().cell_height;
    // Per text row, the first and the last column changed.
    std::vector<std::pair<int, int>> span(static_cast<std::size_t>(a.mode().rows), {cols, -1});
    for (const int cell : changes.cells) {
        auto& [lo, hi] = span[static_cast<std::size_t>(cell / cols)];
        lo = std::min(lo, cell % cols);
        hi = std::max(hi, cell % cols);
    }
    for (int r = 0; r < static_cast<int>(span.size()); ++r) {
        const auto [lo, hi] = span[static_cast<std::size_t>(r)];
        if (hi < lo) continue;
        const int x0 = lo * 8, x1 = (hi + 1) * 8;
        SDL_Rect* last = rects.empty() ? nullptr : &rects.back();
        if (last && last->y + last->h == r * h) {  // the band goes on
            const int l = std::min(last->x, x0), rr = std::max(last->x + last->w, x1);
            last->x = l;
            last->w = rr - l;
            last->h += h;
        } else {
            rects.push_back(SDL_Rect{x0, r * h, x1 - x0, h});
        }
    }
    if (!same_cursor(cur, drawn_cursor_)) {
        if (drawn_cursor_.visible) rects.push_back({drawn_cursor_.x, drawn_cursor_.y, drawn_cursor_.w, drawn_cursor_.h});
        if (cur.visible) rects.push_back({cur.x, cur.y, cur.w, cur.h});
    }
    if (rects.size() > kMaxRects) {
        SDL_Rect all = rects[0];
        for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
        rects.assign(1, all);
    }
    return rects;
}

void Window::present() {
    dirty_ = false;
    const hooks::Frame f = hooks::frame();
    const hooks::TextCursor wanted = hooks::text_cursor();
    const bool blink = blink_on();
    hooks::TextCursor cur = wanted;
    cur.visible = wanted.visible && blink;
    wanted_cursor_ = wanted;
    drawn_blink_ = blink;
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || !f.pixels || f.width <= 0 || f.height <= 0) return;
    const SDL_Rect v = view_rect(s->w, s->h, scale_);
    const video::Adapter::Changes changes = video::adapter().take_changes();
    // A picture that cannot be drawn now is drawn whole at the next present.
    redraw_all_ = redraw_all_ || changes.all;
    const bool all = redraw_all_ || s != shown_surface_ || s->w != shown_w_ || s->h != shown_h_ ||
                     !same_rect(v, shown_view_) || f.width != shown_fb_w_ || f.height != shown_fb_h_ ||
                     f.rgb != shown_rgb_;

    // The picture is drawn in 32-bit pixels: straight into a 32-bit window
    // surface, else into a copy converted by SDL.
    SDL_Surface* target = s;
    if (s->format->BytesPerPixel != 4) {
        if (!shadow_ || shadow_->w != s->w || shadow_->h != s->h) {
            if (shadow_) SDL_FreeSurface(shadow_);
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_XRGB8888);
            if (!shadow_) {
                redraw_all_ = true;
                return;
            }
        }
        target = shadow_;
    }
    std::vector<SDL_Rect> rects;
    if (all) {
        for (int i = 0; i < 256; ++i)
            lut_[i] = SDL_MapRGB(target->format, (f.rgb[i] >> 16) & 0xFF, (f.rgb[i] >> 8) & 0xFF, f.rgb[i] & 0xFF);
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        rects.push_back(SDL_Rect{0, 0, f.width, f.height});
    } else {
        rects = changed_rects(changes, cur);
        if (rects.empty()) return;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        redraw_all_ = true;
        return;
    }
    std::vector<SDL_Rect> sent;
    for (const SDL_Rect& r : rects) {
        const SDL_Rect d = draw_view(f, cur, r, v, lut_, static_cast<uint32_t*>(target->pixels), target->pitch / 4);
        if (d.w > 0 && d.h > 0) sent.push_back(d);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (target != s) {
        if (all) SDL_BlitSurface(target, nullptr, s, nullptr);
        else
            for (SDL_Rect d : sent) SDL_BlitSurface(target, &d, s, &d);
    }
    if (all) SDL_UpdateWindowSurface(window_);
    else if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));

    shown_surface_ = s;
    shown_w_ = s->w;
    shown_h_ = s->h;
    shown_view_ = v;
    shown_fb_w_ = f.width;
    shown_fb_h_ = f.height;
    shown_rgb_ = f.rgb;
    drawn_cursor_ = cur;
    redraw_all_ = false;
    last_present_ = SDL_GetTicks();
    ++presents_;
    if (all) {
        ++full_presents_;
        if (pointer_shape_ == PointerShape::program) update_pointer_shape();
    }
}

// ---- title and replay pauses ----------------------------------------------

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

// Waits for events as wait() does, but only until `ms` have passed; what the
// user typed or pressed meanwhile is told by the input's count of actions.
bool Window::pause(int ms) {
    const uint64_t before = input::host_actions();
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        pump();
        check_cursor();
        if (dirty_) present();
        if (input::host_actions() != before) return true;
        const uint32_t spent = SDL_GetTicks() - start;
        if (ms <= 0 || spent >= static_cast<uint32_t>(ms)) return false;
        const uint32_t until_blink = kBlinkMs - SDL_GetTicks() % kBlinkMs;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min(until_blink, static_cast<uint32_t>(ms) - spent))))
            handle(e);
    }
}

}  // namespace pc::display
