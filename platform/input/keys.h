// SPDX-License-Identifier: MIT
// Keystrokes as the BIOS keyboard buffer holds them, and the translations
// from host text and host key events into them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/cp437.h"

namespace pc::input {

// One keystroke: the scan code in the high byte, the character in the low
// byte. An extended key (arrows, function keys, Alt+letter) has character 0
// and is read by the program as a 0 followed by its scan code.
using KeyWord = uint16_t;

constexpr KeyWord key_word(uint8_t scan, uint8_t ch) {
    return static_cast<KeyWord>((scan << 8) | ch);
}
constexpr KeyWord extended_key(uint8_t scan) { return key_word(scan, 0); }
constexpr uint8_t key_char(KeyWord k) { return static_cast<uint8_t>(k & 0xFF); }
constexpr uint8_t key_scan(KeyWord k) { return static_cast<uint8_t>(k >> 8); }

// Scan codes of the keys the program distinguishes.
namespace scan {
constexpr uint8_t esc = 0x01, bksp = 0x0E, tab = 0x0F, enter = 0x1C, space = 0x39;
constexpr uint8_t f1 = 0x3B;  // F1 to F10 are 0x3B to 0x44
constexpr uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D;
constexpr uint8_t end = 0x4F, down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53;
}  // namespace scan

// The grey keys and function keys that a host may report with modifiers.
enum class GreyKey : uint8_t { up, down, left, right, home, end, pgup, pgdn, ins, del, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, centre };

// Modifier bits as hosts report them (the xterm encoding minus one).
enum : unsigned { kShift = 1, kAlt = 2, kCtrl = 4 };

// The keystroke the PC's BIOS (int 16h function 00h) gives for that key with
// those modifiers: F1 to F10 alone, with Shift, Ctrl or Alt (3Bh, 54h, 5Eh,
// 68h onwards); the arrows and the keys above them alone or with Shift as
// themselves, with Ctrl those the BIOS knows (Ctrl+Left 73h, Ctrl+Right 74h,
// Ctrl+End 75h, Ctrl+PgDn 76h, Ctrl+Home 77h, Ctrl+PgUp 84h). Nothing for
// the keys only the enhanced keyboard functions report (F11, F12, Ctrl+Up,
// every Alt with a grey key), for the keypad's centre key and for Ctrl and
// Alt together.
std::optional<KeyWord> pc_key(GreyKey k, unsigned mods);

// Scan code of the key that carries letter c (either case); 0 for a non-letter.
uint8_t letter_scan(char c);
// Alt+letter: extended key with the letter key's scan code (Alt+D is 0x20).
KeyWord alt_key(char letter);
// Ctrl+letter: character 1 to 26 on the letter key.
KeyWord ctrl_key(char letter);

// The keystroke that types code page 437 character c (scan code of the key
// it sits on where there is one).
KeyWord key_for_char(uint8_t c);

// The conversions of code page 437 (text/cp437.h), where keys are typed as
// text.
using text::cp437_from_unicode;
using text::cp437_from_utf8;
using text::utf8_chars;

}  // namespace pc::input
