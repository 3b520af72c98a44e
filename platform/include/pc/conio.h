// SPDX-License-Identifier: MIT
// Keyboard services of the run-time library.
#pragma once

namespace pc {

// Reads one key code from the type-ahead buffer, waiting for a key when it
// is empty. Ordinary keys give their code page 437 code (Enter 13, Tab 9,
// Backspace 8, ESC 27, Ctrl+letter 1 to 26); an extended key gives 0, and
// the next call gives its scan code (Up 48h, Down 50h, Left 4Bh, Right 4Dh,
// Home 47h, End 4Fh, PgUp 49h, PgDn 51h, Ins 52h, Del 53h, F1 to F10 3Bh to
// 44h, Alt+letter the letter key's scan code, Alt+D 20h).
int getch();

// Non-zero when a key code is waiting to be read. A test that finds none
// lets the machine wait briefly for input, so a polling loop costs no CPU.
int kbhit();

}  // namespace pc
