/*
 * Maps what a terminal delivers to keystroke words: named curses keys first, then Alt+letter, then
 * plain characters, each stage returning before the next.
 */
#include "input/terminal_keys.h"

// Both settings must stand before curses.h to take effect; the second keeps its function macros
// out of this code.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace pc::input {

std::optional<KeyWord> key_from_terminal(int code, bool is_key_code, bool alt) {
    if (is_key_code) {
        // F1 to F10 are consecutive on both sides, so F3 gives 0x3B + 2 = 0x3D.
        if (code >= KEY_F(1) && code <= KEY_F(10))
            return extended_key(static_cast<uint8_t>(scan::f1 + (code - KEY_F(1))));
        switch (code) {
        case KEY_UP: return extended_key(scan::up);
        case KEY_DOWN: return extended_key(scan::down);
        case KEY_LEFT: return extended_key(scan::left);
        case KEY_RIGHT: return extended_key(scan::right);
        case KEY_HOME:
        case KEY_A1: return extended_key(scan::home);
        case KEY_END:
        case KEY_C1: return extended_key(scan::end);
        case KEY_PPAGE:
        case KEY_A3: return extended_key(scan::pgup);
        case KEY_NPAGE:
        case KEY_C3: return extended_key(scan::pgdn);
        case KEY_IC: return extended_key(scan::ins);
        case KEY_DC: return extended_key(scan::del);
        case KEY_ENTER: return key_word(scan::enter, 13);
        case KEY_BACKSPACE: return key_word(scan::bksp, 8);
        case KEY_BTAB: return key_word(scan::tab, 9);
        default: return std::nullopt;
        }
    }
    if (alt) {
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) return alt_key(static_cast<char>(code));
        return std::nullopt;
    }
    // These come before the Ctrl range because 8, 9, 10 and 13 also lie within 1 to 26 and would
    // otherwise become Ctrl+H, I, J and M.
    switch (code) {
    case '\r':
    case '\n': return key_word(scan::enter, 13);
    case '\t': return key_word(scan::tab, 9);
    case 8:
    case 127: return key_word(scan::bksp, 8);
    case 27: return key_word(scan::esc, 27);
    default: break;
    }
    // Code 3 becomes 'c' and so Ctrl+C.
    if (code >= 1 && code <= 26) return ctrl_key(static_cast<char>('a' + code - 1));
    if (code < 0x20) return std::nullopt;
    if (const auto c = cp437_from_unicode(static_cast<char32_t>(code))) return key_for_char(*c);
    return std::nullopt;
}

}  // namespace pc::input
