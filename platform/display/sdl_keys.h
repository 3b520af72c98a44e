// SPDX-License-Identifier: MIT
// Host key events (SDL) as BIOS keystrokes.
#pragma once
#include <SDL.h>

#include <optional>

#include "input/keys.h"

namespace pc::input {

// A key-down event as the window hands it on.
struct HostKey {
    SDL_Keycode sym = SDLK_UNKNOWN;
    uint16_t mod = KMOD_NONE;
    // The key's place on the keyboard: it names the letter of an Alt or
    // Ctrl keystroke where the layout puts a letter of another script there
    // (Alt+D is the key with D on it under a Cyrillic layout).
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    // The right Alt held is the layout's AltGr (it picks a key's third
    // character): then it is no Alt, and the key's text is what it types.
    bool altgr = false;
};

// The keystroke for a key-down event that does not arrive as text: Enter,
// Tab, Backspace, ESC, Ctrl+letter, Alt+letter (a left Alt, or a right Alt
// that is no AltGr), the extended keys, and the keypad's keys as the grey
// keys unless NumLock is on and Shift is not held. Printable keys
// without Ctrl or Alt give nothing here; their character comes with the
// text-input event.
std::optional<KeyWord> key_from_sdl(const HostKey& k);
// The same for a key whose right Alt, if held, is an Alt.
std::optional<KeyWord> key_from_sdl(SDL_Keycode sym, uint16_t mod);

// Whether the X server, for a raw event the window was handed, saw an Alt
// held as it pressed a key: nothing when the event is no X key press. A
// right Alt that is the layout's AltGr is no Alt to the server.
std::optional<bool> x11_alt_held(const SDL_Event& e);

}  // namespace pc::input
