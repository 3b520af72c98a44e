// Keys read from a terminal (through ncurses) as BIOS keystrokes.
#pragma once
#include <optional>

#include "input/keys.h"

namespace pc::input {

// The keystroke for what ncurses' wget_wch returned: `code` is a key code
// (KEY_UP, KEY_F(1), ...) when `is_key_code`, else a character. `alt` says
// that an ESC came just before it in the same burst of input, as terminals
// send Alt+letter. Nothing for keys the program has no use for.
std::optional<KeyWord> key_from_terminal(int code, bool is_key_code, bool alt);

}  // namespace pc::input
