// SPDX-License-Identifier: MIT
// Host key events (SDL) as BIOS keystrokes.
#pragma once
#include <SDL.h>

#include <optional>

#include "input/keys.h"

namespace pc::input {

// The keystroke for a key-down event that does not arrive as text: Enter,
// Tab, Backspace, ESC, Ctrl+letter, Alt+letter and the extended keys.
// Printable keys without Ctrl or Alt give nothing here; their character
// comes with the text-input event.
std::optional<KeyWord> key_from_sdl(SDL_Keycode sym, uint16_t mod);

}  // namespace pc::input
