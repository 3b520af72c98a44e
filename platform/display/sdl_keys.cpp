// SPDX-License-Identifier: MIT
#include "display/sdl_keys.h"

#include <SDL_syswm.h>

namespace pc::input {
namespace {

std::optional<GreyKey> keypad_grey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_KP_7: return GreyKey::home;
    case SDLK_KP_8: return GreyKey::up;
    case SDLK_KP_9: return GreyKey::pgup;
    case SDLK_KP_4: return GreyKey::left;
    case SDLK_KP_5: return GreyKey::centre;
    case SDLK_KP_6: return GreyKey::right;
    case SDLK_KP_1: return GreyKey::end;
    case SDLK_KP_2: return GreyKey::down;
    case SDLK_KP_3: return GreyKey::pgdn;
    case SDLK_KP_0: return GreyKey::ins;
    case SDLK_KP_PERIOD: return GreyKey::del;
    default: return std::nullopt;
    }
}

// The letter an Alt or Ctrl keystroke on this key stands for: the layout's
// Latin letter, else the letter on the key's place.
char letter_of(const HostKey& k) {
    if (k.sym >= SDLK_a && k.sym <= SDLK_z) return static_cast<char>('a' + (k.sym - SDLK_a));
    if (k.sym >= 0x80 && k.scancode >= SDL_SCANCODE_A && k.scancode <= SDL_SCANCODE_Z)
        return static_cast<char>('a' + (k.scancode - SDL_SCANCODE_A));
    return 0;
}

}  // namespace

std::optional<KeyWord> key_from_sdl(const HostKey& k) {
    const uint16_t alt_mods = k.altgr ? (k.mod & KMOD_LALT) : (k.mod & KMOD_ALT);
    const bool alt = alt_mods != 0;
    const bool ctrl = (k.mod & KMOD_CTRL) != 0;
    const bool shift = (k.mod & KMOD_SHIFT) != 0;
    if (const char letter = letter_of(k)) {
        if (alt) return alt_key(letter);
        if (ctrl) return ctrl_key(letter);
        return std::nullopt;
    }
    const unsigned mods = (shift ? kShift : 0u) | (alt ? kAlt : 0u) | (ctrl ? kCtrl : 0u);
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F12)
        return pc_key(static_cast<GreyKey>(static_cast<int>(GreyKey::f1) + (k.sym - SDLK_F1)), mods);
    // The keypad: with NumLock on and no Shift its keys are digits, which
    // come as text (as X keymaps have it: Shift with NumLock off gives no
    // digit); else they are the grey keys, with the same scan codes.
    if (const auto grey = keypad_grey(k.sym)) {
        if ((k.mod & KMOD_NUM) && !shift) return std::nullopt;
        return pc_key(*grey, mods);
    }
    switch (k.sym) {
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

std::optional<KeyWord> key_from_sdl(SDL_Keycode sym, uint16_t mod) {
    HostKey k;
    k.sym = sym;
    k.mod = mod;
    return key_from_sdl(k);
}

std::optional<bool> x11_alt_held(const SDL_Event& e) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != KeyPress) return std::nullopt;
    // Alt is Mod1 in every X keymap; AltGr (ISO_Level3_Shift, Mode_switch)
    // is another modifier.
    return (x.xkey.state & Mod1Mask) != 0;
#else
    (void)e;
    return std::nullopt;
#endif
}

}  // namespace pc::input
