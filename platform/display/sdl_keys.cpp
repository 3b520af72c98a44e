// SPDX-License-Identifier: MIT
#include "display/sdl_keys.h"

namespace pc::input {

std::optional<KeyWord> key_from_sdl(SDL_Keycode sym, uint16_t mod) {
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    if (sym >= SDLK_a && sym <= SDLK_z) {
        const char letter = static_cast<char>('a' + (sym - SDLK_a));
        if (alt) return alt_key(letter);
        if (ctrl) return ctrl_key(letter);
        return std::nullopt;
    }
    const unsigned mods = ((mod & KMOD_SHIFT) ? kShift : 0u) | (alt ? kAlt : 0u) | (ctrl ? kCtrl : 0u);
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return pc_key(static_cast<GreyKey>(static_cast<int>(GreyKey::f1) + (sym - SDLK_F1)), mods);
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key_word(scan::enter, 13);
    case SDLK_TAB: return key_word(scan::tab, 9);
    case SDLK_BACKSPACE: return key_word(scan::bksp, 8);
    case SDLK_ESCAPE: return key_word(scan::esc, 27);
    case SDLK_UP: return pc_key(GreyKey::up, mods);
    case SDLK_DOWN: return pc_key(GreyKey::down, mods);
    case SDLK_LEFT: return pc_key(GreyKey::left, mods);
    case SDLK_RIGHT: return pc_key(GreyKey::right, mods);
    case SDLK_HOME: return pc_key(GreyKey::home, mods);
    case SDLK_END: return pc_key(GreyKey::end, mods);
    case SDLK_PAGEUP: return pc_key(GreyKey::pgup, mods);
    case SDLK_PAGEDOWN: return pc_key(GreyKey::pgdn, mods);
    case SDLK_INSERT: return pc_key(GreyKey::ins, mods);
    case SDLK_DELETE: return pc_key(GreyKey::del, mods);
    default: return std::nullopt;
    }
}

}  // namespace pc::input
