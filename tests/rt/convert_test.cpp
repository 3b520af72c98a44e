// SPDX-License-Identifier: MIT
// The DOS C library's decimal conversions: what the program reads out of
// typed fields and the colour file, and the texts of sizes it shows.
#include <gtest/gtest.h>

#include <string>

#include "pc/convert.h"

TEST(Convert, TextToNumber) {
    struct Case {
        const char* text;
        int16_t as_int;
        int32_t as_long;
    } cases[] = {
        {"18", 18, 18},
        {" 4", 4, 4},
        {"        ", 0, 0},           // a field of blanks
        {"", 0, 0},
        {"\t-12x", -12, -12},
        {"+7", 7, 7},
        {"1234567 ", -10617, 1234567},  // 16 bits wrap, 32 bits hold it
        {"4144959", 16191, 4144959},   // bright white as a colour value
        {"abc", 0, 0},
        {"4294967296", 0, 0},          // 2^32 wraps to 0
        {"2147483648", 0, INT32_MIN},  // one past the largest long
        {"-32768", -32768, -32768},
        {"12 34", 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(pc::atoi(c.text), c.as_int);
        EXPECT_EQ(pc::atol(c.text), c.as_long);
    }
    EXPECT_EQ(pc::atoi(nullptr), 0);
}

TEST(Convert, NumberToText) {
    char buf[40];
    struct Case {
        std::string got;
        std::string want;
    } cases[] = {
        {pc::itoa(0, buf, 10), "0"},
        {pc::itoa(-32768, buf, 10), "-32768"},
        {pc::itoa(-1, buf, 16), "ffff"},           // other radixes: the bits, unsigned
        {pc::itoa(5, buf, 2), "101"},
        {pc::ltoa(INT32_MIN, buf, 10), "-2147483648"},
        {pc::ltoa(-1, buf, 16), "ffffffff"},
        {pc::ultoa(4294967295u, buf, 10), "4294967295"},
        {pc::ultoa(4294967295u, buf, 2), std::string(32, '1')},
        {pc::ultoa(35, buf, 36), "z"},
        {pc::ultoa(7, buf, 1), ""},                // invalid radix
        {pc::ltoa(7, buf, 37), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}
