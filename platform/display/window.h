// SPDX-License-Identifier: MIT
// The SDL2 window: shows the adapter's framebuffer at 4:3 with the blinking
// text cursor drawn over it and the mouse pointer as the host's pointer
// shape, and turns the host's key and mouse events into keystrokes and
// mouse-driver state. It draws into SDL's window surface (no 3D driver), and
// only the parts of the picture that changed.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "hooks.h"
#include "input/input.h"
#include "video/adapter.h"

namespace pc::display {

constexpr const char* kWindowTitle = "DOS Directory Assistance";

// How the picture is sized in the window (DIRASSIST_SCALE): the largest
// whole number that fits (unset), filling the window at 4:3 ("fit"), or a
// fixed whole number ("1" to "16").
struct Scale {
    enum class Kind { whole, fit, fixed } kind = Kind::whole;
    int factor = 0;  // for fixed
};
// Anything but "fit" or a number 1-16 is the default: the largest whole number.
Scale parse_scale(const char* text);

// The largest whole number n with 640n x 480n inside w x h; at least 1.
int whole_scale(int w, int h);
// The largest 4:3 rectangle centred in a w x h area.
SDL_Rect fit_4_3(int w, int h);
// Where the picture goes in a w x h window: 640 x 480 times the whole
// number (centred), or fit_4_3; a picture that would not fit at its whole
// number is shrunk to fit_4_3 rather than cut.
SDL_Rect view_rect(int w, int h, const Scale& s);

// The mouse pointer's arrow in the picture's pixels scaled the way the
// picture is (a fb_w x fb_h framebuffer shown in a view of view_w x view_h),
// as 0xAARRGGBB with a transparent background; the hot spot is at 0, 0.
struct PointerImage {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
};
PointerImage pointer_image(int fb_w, int fb_h, int view_w, int view_h);

// Draws the framebuffer pixels in src scaled into the view (window
// coordinates) of out, a 32-bit picture of stride pixels a row: each palette
// index through lut, the text cursor's rectangle in its colour when
// cur.visible. Returns the window rectangle written (empty when src covers
// no window pixel).
SDL_Rect draw_view(const hooks::Frame& f, const hooks::TextCursor& cur, const SDL_Rect& src,
                   const SDL_Rect& view, const std::array<uint32_t, 256>& lut, uint32_t* out,
                   int stride);

class Window final : public Display {
public:
    // Opens the window; nullptr with *error filled when there is no display
    // server to open it on.
    static std::unique_ptr<Window> open(std::string* error, const Settings& s = settings());
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void wait() override;
    void screen_changed() override;
    void pointer_changed() override;
    void pointer_set() override;
    void catch_up() override;
    void set_title(const std::string& title) override;
    bool pause(int ms) override;

    // Sends what changed in the picture to the window now.
    void present();
    SDL_Window* sdl_window() const { return window_; }
    // Presents that sent pixels, and those among them that sent the whole window.
    uint64_t presents() const { return presents_; }
    uint64_t full_presents() const { return full_presents_; }
    // For tests: the events the display server has sent so far, handled
    // without waiting for more (poll: also the text cursor and the picture
    // brought up to date, as wait does, without its sleep); and whether the
    // motion of a warp of the host pointer (pointer_set) is still to come.
    void take_events() { pump(); }
    void poll();
    bool warp_pending() const { return warped_; }

private:
    Window() = default;
    bool pump();                       // handles queued events; true when one was input
    bool handle(const SDL_Event& e);   // true when e was input
    void pointer_from_window(int wx, int wy);
    SDL_Rect view() const;             // the picture's place in the window now
    bool blink_on() const;
    void check_cursor();
    void update_pointer_shape();
    void toggle_full_screen();
    std::vector<SDL_Rect> changed_rects(const video::Adapter::Changes& changes, const hooks::TextCursor& cur) const;

    SDL_Window* window_ = nullptr;
    Scale scale_;
    bool dirty_ = true;
    bool redraw_all_ = true;           // the window lost its contents (exposed, resized)
    bool swallow_text_ = false;        // the key just handled also comes as text
    std::optional<bool> host_alt_;     // whether X saw an Alt held at the key press just reported
    uint32_t last_present_ = 0;
    uint64_t presents_ = 0, full_presents_ = 0;

    // What the window shows now.
    SDL_Surface* shown_surface_ = nullptr;
    int shown_w_ = 0, shown_h_ = 0;    // window size
    SDL_Rect shown_view_{};
    int shown_fb_w_ = 0, shown_fb_h_ = 0;
    std::array<uint32_t, 256> shown_rgb_{};
    std::array<uint32_t, 256> lut_{};  // palette index -> pixel of the surface
    hooks::TextCursor drawn_cursor_{}; // the cursor as the picture shows it (blink applied)
    hooks::TextCursor wanted_cursor_{};
    bool drawn_blink_ = false;
    SDL_Surface* shadow_ = nullptr;    // 32-bit picture for a window surface of another depth

    // The host pointer.
    enum class PointerShape { host, program, none };
    PointerShape pointer_shape_ = PointerShape::host;
    SDL_Cursor* arrow_ = nullptr;
    int arrow_key_[4] = {};            // fb and view size the arrow was made for
    bool warped_ = false;              // the next motion at warp_x_, warp_y_ is the warp's own
    int warp_x_ = 0, warp_y_ = 0;
};

}  // namespace pc::display
