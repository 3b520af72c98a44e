// SPDX-License-Identifier: MIT
// The seams between the parts of the emulated PC. Each function is defined by
// exactly one part (named above it); the others call it. The program never
// includes this header: it uses the public headers under include/pc/.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/regs.h"
#include "pc/settings.h"

namespace pc::hooks {

// Every part has the same pair: install brings it up from the settings at
// boot; reset puts it back to how it was before (tests), so that its next
// use makes it afresh from settings().

// ---- DOS (dos/) -----------------------------------------------------------
void install_dos(const Settings& s);
void reset_dos();
// The process ends next: what the kernel would make its exit wait for is let
// go first.
void end_dos();
void int21(const REGS& in, REGS& out, SREGS& seg);
void int13(const REGS& in, REGS& out, SREGS& seg);
// True when drive (1 = A) is mapped and its host directory can be read.
bool drive_ready(int drive);
// Opens a file of the user's settings directory (outside every drive)
// read-only into the DOS handle table: 0 and *handle set, or the DOS error.
uint16_t open_settings_file(const char* name, uint16_t* handle);

// ---- Video adapter (video/) -----------------------------------------------
void install_video(const Settings& s);
void reset_video();
void int10(const REGS& in, REGS& out, SREGS& seg);
// The DOS console device (process.cpp): each byte goes to the console the
// adapter registered, which writes it through the BIOS teletype at the
// cursor and a copy to the host's standard error; before one is registered,
// to standard error alone.
void console_write(const char* s, std::size_t n);
void set_console(void (*write)(const char* s, std::size_t n));
// Clears the screen of the current mode and homes the cursor (the "CLS" of
// the command interpreter).
void console_clear();

// What the display shows: the framebuffer as palette indices and the colour
// each index shows now.
struct Frame {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;           // width * height bytes, row by row
    std::array<uint32_t, 256> rgb{};           // 0xRRGGBB per pixel value
};
Frame frame();

// The blinking text cursor, drawn by the display over the framebuffer (never
// into it) while the program has it switched on.
struct TextCursor {
    bool visible = false;
    int x = 0, y = 0, w = 0, h = 0;  // pixel rectangle of the cursor's scan lines
    uint8_t color = 0;               // pixel value to draw it in
};
TextCursor text_cursor();

// The screen read back as text: one UTF-8 line per text row of the mode.
std::vector<std::string> screen_text();
// Dumps of the framebuffer. Return false and fill *error when the file
// cannot be written.
bool write_png(const std::string& path, std::string* error);
bool write_pixels(const std::string& path, std::string* error);

// ---- Input (input/) ---------------------------------------------------------
void install_input(const Settings& s);
void reset_input();
void int33(const REGS& in, REGS& out, SREGS& seg);

// ---- Displays (display/) ----------------------------------------------------
// Opens the display the settings ask for (a script's headless display, the
// window or the terminal); stops the process with a note when it cannot.
void install_display(const Settings& s);
void reset_display();
}  // namespace pc::hooks

namespace pc {
// The one way the process ends (process.cpp): the work boot() registered is
// done once (the exit report written, the display closed and the terminal
// given back), the streams are flushed, and the process exits with status.
[[noreturn]] void stop(int status);
// The work stop() does before the process exits; nullptr for none.
void set_stop_work(void (*work)());
// Every part back to how it was before boot, the settings forgotten: the
// start of an in-process test (boot.cpp).
void reset_for_tests();
}  // namespace pc
