// SPDX-License-Identifier: MIT
// The script language of the headless display: each line is an input the
// program is handed at one of its waits, or an output (a dump of the screen,
// a check of what it shows) taken at that moment.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/keys.h"

namespace pc::display {

struct ScriptLine {
    enum class Kind { keys, click, press, release, screen, shot, pixels, expect };
    Kind kind = Kind::keys;
    int number = 0;                    // line number in the script, from 1

    // keys ("type", "key"): the keystrokes, all of them `repeat` times
    std::vector<input::KeyWord> keys;
    long repeat = 1;
    // click, press: pointer position (640 x 480) and buttons
    int x = 0, y = 0;
    uint8_t buttons = 0;
    // screen, shot, pixels: where the dump goes (absolute)
    std::string path;
    // expect: the 1-based cell and the text that must be read there
    int row = 0, col = 0;
    std::string text;

    bool is_input() const {
        return kind == Kind::keys || kind == Kind::click || kind == Kind::press ||
               kind == Kind::release;
    }
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptLine> lines;
    std::optional<ScriptError> error;  // the first malformed line
};

// Parses a whole script. Relative dump paths are taken from base_dir.
ParsedScript parse_script(std::string_view text, const std::string& base_dir);

// The keystroke a key name stands for (ENTER, F5, ALT-X, CTRL-C, ...; case
// does not matter); nothing for an unknown name.
std::optional<input::KeyWord> key_by_name(std::string_view name);

// ---- Writing scripts (the session recorder) ----------------------------------
// Each gives one line of the language, without its newline, that parse_script
// reads back as exactly that input or check.

// The line that types keystroke k: `type` with its character for a printable
// one, else `key` with its name or its code (CODE 0xNN, EXT 0xNN). A replay
// hands over the same character, and for an extended key the same scan code.
std::string key_line(input::KeyWord k);
// `expect ROW COL TEXT` for text read back from the screen (UTF-8 without
// control characters, as the screen text reads).
std::string expect_line(int row, int col, std::string_view text);
// `press X Y BUTTONS` and `release`.
std::string press_line(int x, int y, uint8_t buttons);
// A comment line holding `text`, with control characters and bytes that
// are not UTF-8 written as \n, \t and \xNN, so that no name can end the
// comment or start another line; a backslash that would read as one of
// the start of one (before n, t, x, a backslash or an escaped byte) is doubled.
std::string comment_line(std::string_view text);

}  // namespace pc::display
