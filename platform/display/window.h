// The SDL2 window: shows the adapter's framebuffer at 4:3 with the blinking
// text cursor and the mouse pointer drawn over it, and turns the host's key
// and mouse events into keystrokes and mouse-driver state.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "display/display.h"
#include "hooks.h"
#include "input/input.h"

namespace pc::display {

constexpr const char* kWindowTitle = "DOS Directory Assistance";

// The picture the window shows, at the framebuffer's size: the pixels in
// their palette colours (0xAARRGGBB), the text cursor when it is on and
// blink is in its on phase, and the mouse pointer while it is shown.
// out holds f.height rows of stride pixels.
void compose(const hooks::Frame& f, const hooks::TextCursor& cur, bool blink,
             const input::MouseState& m, uint32_t* out, int stride);

// The largest 4:3 rectangle centred in a w x h area.
SDL_Rect fit_4_3(int w, int h);

class Window final : public Display {
public:
    // Opens the window; nullptr with *error filled when there is no display
    // server to open it on.
    static std::unique_ptr<Window> open(std::string* error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void wait() override;
    void screen_changed() override;
    void pointer_changed() override;
    void catch_up() override;

    // Draws the current picture into the window now.
    void present();
    SDL_Window* sdl_window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

private:
    Window() = default;
    bool pump();                       // handles queued events; true when one was input
    bool handle(const SDL_Event& e);   // true when e was input
    void pointer_from_window(int wx, int wy);
    bool blink_on() const;
    void check_cursor();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    bool dirty_ = true;
    bool swallow_text_ = false;        // the key just handled also comes as text
    bool host_cursor_shown_ = true;
    uint32_t last_present_ = 0;
    hooks::TextCursor drawn_cursor_{}; // the cursor as last presented
    bool drawn_blink_ = false;
    bool blinks_ = true;     // the text cursor blinks (fast redraws only)
    int slow_presents_ = 0;  // redraws that took longer than a GPU needs
};

}  // namespace pc::display
