/*
 * Maps an SDL key symbol to a BIOS keystroke by trying letters first, then F1 to F10, then a fixed
 * list of editing and cursor keys; whatever is left gives nothing.
 */
#include "display/sdl_keys.h"

namespace pc::input {

std::optional<KeyWord> key_from_sdl(SDL_Keycode sym, uint16_t mod) {
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    if (sym >= SDLK_a && sym <= SDLK_z) {
        const char letter = static_cast<char>('a' + (sym - SDLK_a));
        // Alt is tested first, so a letter with both Alt and Ctrl held counts as Alt+letter.
        if (alt) return alt_key(letter);
        if (ctrl) return ctrl_key(letter);
        return std::nullopt;
    }
    // From here on the modifiers are not looked at: Shift+F3 gives the same keystroke as F3,
    // scan::f1 + 2.
    if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return extended_key(static_cast<uint8_t>(scan::f1 + (sym - SDLK_F1)));
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key_word(scan::enter, 13);
    case SDLK_TAB: return key_word(scan::tab, 9);
    case SDLK_BACKSPACE: return key_word(scan::bksp, 8);
    case SDLK_ESCAPE: return key_word(scan::esc, 27);
    case SDLK_UP: return extended_key(scan::up);
    case SDLK_DOWN: return extended_key(scan::down);
    case SDLK_LEFT: return extended_key(scan::left);
    case SDLK_RIGHT: return extended_key(scan::right);
    case SDLK_HOME: return extended_key(scan::home);
    case SDLK_END: return extended_key(scan::end);
    case SDLK_PAGEUP: return extended_key(scan::pgup);
    case SDLK_PAGEDOWN: return extended_key(scan::pgdn);
    case SDLK_INSERT: return extended_key(scan::ins);
    case SDLK_DELETE: return extended_key(scan::del);
    default: return std::nullopt;
    }
}

}  // namespace pc::input
