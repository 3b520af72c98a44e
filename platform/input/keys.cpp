// SPDX-License-Identifier: MIT
#include "input/keys.h"

#include <array>

namespace pc::input {
namespace {

// Scan codes of the letter keys A to Z.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Scan codes of the unshifted and shifted characters of the other keys of
// the main block (US layout); 0 where a character has no key of its own.
uint8_t symbol_scan(uint8_t c) {
    // Both characters of a key share one case, so the scan code alone doesn't tell whether Shift
    // was down; the character byte of the keystroke does.
    switch (c) {
    case '1': case '!': return 0x02;
    case '2': case '@': return 0x03;
    case '3': case '#': return 0x04;
    case '4': case '$': return 0x05;
    case '5': case '%': return 0x06;
    case '6': case '^': return 0x07;
    case '7': case '&': return 0x08;
    case '8': case '*': return 0x09;
    case '9': case '(': return 0x0A;
    case '0': case ')': return 0x0B;
    case '-': case '_': return 0x0C;
    case '=': case '+': return 0x0D;
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27;
    case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29;
    case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33;
    case '.': case '>': return 0x34;
    case '/': case '?': return 0x35;
    case ' ': return scan::space;
    default: return 0;
    }
}

}  // namespace

// Either case becomes an index from its own first letter: 'd' and 'D' both give 3, hence 0x20.
uint8_t letter_scan(char c) {
    if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
    if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
    return 0;
}

std::optional<KeyWord> pc_key(GreyKey k, unsigned mods) {
    const bool alt = (mods & kAlt) != 0, ctrl = (mods & kCtrl) != 0;
    if (alt && ctrl) return std::nullopt;
    const auto n = static_cast<int>(k);
    if (k >= GreyKey::f1 && k <= GreyKey::f10) {
        const int i = n - static_cast<int>(GreyKey::f1);
        // Alt is tested before Ctrl and Ctrl before Shift, so Ctrl+Shift+F3 counts as Ctrl+F3:
        // 0x5E + 2 = 0x60.
        const int base = alt ? 0x68 : ctrl ? 0x5E : (mods & kShift) ? 0x54 : scan::f1;
        return extended_key(static_cast<uint8_t>(base + i));
    }
    // This also guards the tables below: only up to del get past it, values 0 to 9, which match
    // their ten entries. A key added to GreyKey must be handled here or in both tables.
    if (k == GreyKey::f11 || k == GreyKey::f12 || k == GreyKey::centre || alt) return std::nullopt;
    // Indexed by the GreyKey value, so the order must follow the enumerators.
    static constexpr uint8_t kPlain[] = {scan::up, scan::down, scan::left, scan::right, scan::home,
                                         scan::end, scan::pgup, scan::pgdn, scan::ins, scan::del};
    // With Ctrl: 0 where only the enhanced functions report the key.
    static constexpr uint8_t kWithCtrl[] = {0, 0, 0x73, 0x74, 0x77, 0x75, 0x84, 0x76, 0, 0};
    // Shift is ignored here: Shift+Left stays 0x4B, while Ctrl+Left, index 2, gives 0x73.
    const uint8_t s = ctrl ? kWithCtrl[n] : kPlain[n];
    if (s == 0) return std::nullopt;
    return extended_key(s);
}

// Needs a letter: anything else yields the word 0, which KeyBuffer::pop also returns for an empty
// buffer.
KeyWord alt_key(char letter) { return extended_key(letter_scan(letter)); }

KeyWord ctrl_key(char letter) {
    // Folding the case first gives both cases one result: 'c' and 'C' become character 3 on scan
    // code 0x2E, the word 0x2E03.
    const char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    return key_word(letter_scan(up), static_cast<uint8_t>(up - 'A' + 1));
}

KeyWord key_for_char(uint8_t c) {
    // Neither lookup below knows these control characters, so they are matched first; 13 becomes
    // 0x1C0D.
    switch (c) {
    case 13: return key_word(scan::enter, 13);
    case 9: return key_word(scan::tab, 9);
    case 8: return key_word(scan::bksp, 8);
    case 27: return key_word(scan::esc, 27);
    default: break;
    }
    // The character keeps its case beside the shared scan code: 'a' is 0x1E61, 'A' is 0x1E41.
    if (const uint8_t s = letter_scan(static_cast<char>(c)); s != 0) return key_word(s, c);
    // A character without a key goes in with scan code 0, so 0x82 becomes 0x0082.
    return key_word(symbol_scan(c), c);
}

}  // namespace pc::input
