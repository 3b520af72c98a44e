// SPDX-License-Identifier: MIT
// Key codes the program reads: host key events through the BIOS buffer to
// getch/kbhit.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "display/display.h"
#include "input/input.h"
#include "display/sdl_keys.h"
#include "pc/conio.h"

namespace {

using namespace pc;
using input::KeyWord;

// What getch gives for one keystroke: one code, or 0 and the scan code.
std::vector<int> codes_of(KeyWord k) {
    input::reset();
    EXPECT_TRUE(input::host_key(k));
    std::vector<int> out{getch()};
    if (out[0] == 0) out.push_back(getch());
    // Nothing else is left (asked of the buffer: kbhit would first wait).
    EXPECT_EQ(input::key_room(), input::KeyBuffer::capacity);
    return out;
}

struct SdlCase {
    SDL_Keycode sym;
    uint16_t mod;
    std::vector<int> codes;  // empty: the event gives no key (it comes as text)
    bool altgr = false;      // the layout's right Alt is AltGr
    SDL_Scancode place = SDL_SCANCODE_UNKNOWN;
};

TEST(KeyCodes, HostKeyEventsGiveTheBiosCodes) {
    const std::vector<SdlCase> cases = {
        {SDLK_RETURN, KMOD_NONE, {13}},
        {SDLK_KP_ENTER, KMOD_NONE, {13}},
        {SDLK_TAB, KMOD_NONE, {9}},
        {SDLK_BACKSPACE, KMOD_NONE, {8}},
        {SDLK_ESCAPE, KMOD_NONE, {27}},
        {SDLK_a, KMOD_LCTRL, {1}},
        {SDLK_z, KMOD_RCTRL, {26}},
        {SDLK_UP, KMOD_NONE, {0, 0x48}},
        {SDLK_DOWN, KMOD_NONE, {0, 0x50}},
        {SDLK_LEFT, KMOD_NONE, {0, 0x4B}},
        {SDLK_RIGHT, KMOD_SHIFT, {0, 0x4D}},
        {SDLK_HOME, KMOD_NONE, {0, 0x47}},
        {SDLK_END, KMOD_NONE, {0, 0x4F}},
        {SDLK_PAGEUP, KMOD_NONE, {0, 0x49}},
        {SDLK_PAGEDOWN, KMOD_NONE, {0, 0x51}},
        {SDLK_INSERT, KMOD_NONE, {0, 0x52}},
        {SDLK_DELETE, KMOD_NONE, {0, 0x53}},
        {SDLK_F1, KMOD_NONE, {0, 0x3B}},
        {SDLK_F10, KMOD_NONE, {0, 0x44}},
        {SDLK_a, KMOD_LALT, {0, 0x1E}},
        {SDLK_d, KMOD_LALT, {0, 0x20}},
        // A right Alt is an Alt where the layout has no AltGr; AltGr picks
        // the key's text instead, and a left Alt stays an Alt.
        {SDLK_q, KMOD_RALT, {0, 0x10}},
        {SDLK_q, KMOD_RALT, {}, true},
        {SDLK_d, KMOD_LALT, {0, 0x20}, true},
        {SDLK_q, KMOD_RALT | KMOD_LCTRL, {17}, true},
        {SDLK_UP, KMOD_RALT, {0, 0x48}, true},
        // A letter of another script: Alt and Ctrl on the key's place.
        {0x432, KMOD_LALT, {0, 0x20}, false, SDL_SCANCODE_D},  // в
        {0x432, KMOD_LCTRL, {4}, false, SDL_SCANCODE_D},
        {0x432, KMOD_NONE, {}, false, SDL_SCANCODE_D},
        {SDLK_SEMICOLON, KMOD_LALT, {}, false, SDL_SCANCODE_M},  // AZERTY's M place
        // The keypad: grey keys, unless NumLock is on and Shift is not held.
        {SDLK_KP_7, KMOD_NONE, {0, 0x47}},
        {SDLK_KP_PERIOD, KMOD_NONE, {0, 0x53}},
        {SDLK_KP_0, KMOD_LSHIFT, {0, 0x52}},
        {SDLK_KP_7, KMOD_NUM, {}},
        {SDLK_KP_3, KMOD_NUM | KMOD_LSHIFT, {0, 0x51}},
        {SDLK_KP_4, KMOD_LCTRL, {0, 0x73}},
        {SDLK_KP_5, KMOD_NONE, {}},
        {SDLK_KP_8, KMOD_LALT, {}},
        {SDLK_m, KMOD_LALT, {0, 0x32}},
        {SDLK_a, KMOD_NONE, {}},
        {SDLK_a, KMOD_SHIFT, {}},
        {SDLK_1, KMOD_NONE, {}},
        {SDLK_F11, KMOD_NONE, {}},
        // Modified grey and function keys give what the PC's BIOS gives.
        {SDLK_UP, KMOD_LSHIFT, {0, 0x48}},
        {SDLK_RIGHT, KMOD_LCTRL, {0, 0x74}},
        {SDLK_LEFT, KMOD_RCTRL, {0, 0x73}},
        {SDLK_PAGEDOWN, KMOD_LCTRL, {0, 0x76}},
        {SDLK_PAGEUP, KMOD_LCTRL, {0, 0x84}},
        {SDLK_HOME, KMOD_LCTRL, {0, 0x77}},
        {SDLK_END, KMOD_LCTRL, {0, 0x75}},
        {SDLK_F5, KMOD_LSHIFT, {0, 0x58}},
        {SDLK_F1, KMOD_LCTRL, {0, 0x5E}},
        {SDLK_F10, KMOD_LALT, {0, 0x71}},
        {SDLK_UP, KMOD_LCTRL, {}},
        {SDLK_DELETE, KMOD_LCTRL, {}},
        {SDLK_UP, KMOD_LALT, {}},
        {SDLK_F5, KMOD_LCTRL | KMOD_LALT, {}},
        {SDLK_F12, KMOD_LSHIFT, {}},
        {SDLK_LSHIFT, KMOD_NONE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        SCOPED_TRACE(c.mod);
        SCOPED_TRACE(c.altgr ? "AltGr" : "");
        input::HostKey host;
        host.sym = c.sym;
        host.mod = c.mod;
        host.scancode = c.place;
        host.altgr = c.altgr;
        const auto k = input::key_from_sdl(host);
        if (c.codes.empty()) {
            EXPECT_FALSE(k.has_value());
            continue;
        }
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(codes_of(*k), c.codes);
    }
}

TEST(KeyCodes, TextBecomesCodePage437) {
    const struct {
        const char* utf8;
        std::optional<std::vector<uint8_t>> codes;
    } cases[] = {
        {"aZ ~", std::vector<uint8_t>{'a', 'Z', ' ', '~'}},
        {"\xC3\xBC\xC3\xA9", std::vector<uint8_t>{0x81, 0x82}},          // ü é
        {"\xE2\x95\x94\xE2\x96\x88", std::vector<uint8_t>{0xC9, 0xDB}},  // ╔ █
        {"\xC2\xA0", std::vector<uint8_t>{0xFF}},                        // no-break space
        {"\xE2\x82\xAC", std::nullopt},                                  // € is not in the code page
        {"\x01", std::nullopt},                                          // control character
        {"\xC3", std::nullopt},                                          // cut-off sequence
        {"\xC1\xA9", std::nullopt},                                      // 'i' in two bytes: overlong
        {"\xE0\x83\xA9", std::nullopt},                                  // e acute in three: overlong
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(input::cp437_from_utf8(c.utf8), c.codes);
    }
}

TEST(KeyBuffer, HoldsFifteenKeysInOrderAndDropsTheRest) {
    input::reset();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(input::host_key(input::key_for_char(static_cast<uint8_t>('a' + i))), i < 15) << i;
    EXPECT_EQ(input::key_room(), 0u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_NE(kbhit(), 0);
        EXPECT_EQ(getch(), 'a' + i);
    }
    // The ring wraps: the buffer takes 15 more after being drained.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(input::host_key(input::key_for_char('x')));
    EXPECT_FALSE(input::host_key(input::key_for_char('y')));
}

TEST(KeyBuffer, TypedKeysBeyondTheBufferWaitOnTheHostSide) {
    input::reset();
    std::string typed;
    for (int i = 0; i < 40; ++i) {
        typed += static_cast<char>('a' + i % 26);
        input::host_type(input::key_for_char(static_cast<uint8_t>(typed.back())));
    }
    EXPECT_EQ(input::key_room(), 0u);
    // As the program reads, the buffer is topped up in order, nothing lost.
    std::string read;
    while (kbhit()) read += static_cast<char>(getch());
    EXPECT_EQ(read, typed);
    // A key typed while the host side still holds some goes behind them.
    for (int i = 0; i < 20; ++i) input::host_type(input::key_for_char('x'));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(getch(), 'x');
    input::host_type(input::key_for_char('y'));
    for (int i = 0; i < 17; ++i) EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(getch(), 'y');
}

TEST(KeyBuffer, ExtendedKeyTakesOneSlotAndReadsAsTwoCodes) {
    input::reset();
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(input::host_key(input::extended_key(input::scan::pgdn)));
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(getch(), 0);
        EXPECT_NE(kbhit(), 0) << "the scan code is still waiting";
        EXPECT_EQ(getch(), 0x51);
    }
}

// A display that counts the waits of the program and can hand input over
// at one of them.
struct CountingDisplay : display::Display {
    int waits = 0;
    std::vector<KeyWord> give;  // handed over one per wait
    void wait() override {
        ++waits;
        if (!give.empty()) {
            input::host_key(give.front());
            give.erase(give.begin());
        }
    }
};

TEST(KeyWaits, EmptyTestWaitsOnceAndGetchWaitsUntilAKeyComes) {
    input::reset();
    CountingDisplay d;
    display::set_active(&d);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(d.waits, 1);
    input::host_key(input::key_for_char('q'));
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(d.waits, 1) << "a waiting key needs no wait";
    EXPECT_EQ(getch(), 'q');
    d.give = {input::key_for_char('r')};
    EXPECT_EQ(getch(), 'r');
    EXPECT_EQ(d.waits, 2);
    display::set_active(nullptr);
}

}  // namespace
