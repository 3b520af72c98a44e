// SPDX-License-Identifier: MIT
// Everything the program sees of the emulated PC: the DOS and run-time library
// services, the graphics library, the video BIOS, the keyboard and the mouse
// driver. All of it lives in namespace pc, clear of the host's C library.
#pragma once
#include "pc/conio.h"
#include "pc/convert.h"
#include "pc/dos.h"
#include "pc/graph.h"
#include "pc/regs.h"
#include "pc/settings.h"

namespace pc {
// Brings the machine up before the program's first step: reads the settings
// from the environment once, installs each part from them (the keyboard and
// mouse, the adapter, the display: window, terminal or script, the DOS
// machine), and stops the process with a message when the display cannot be
// opened (status 2). Call it first thing in main.
void boot();
// The same with the settings given: those of the environment as the command
// line changed them.
void boot(Settings settings);
}  // namespace pc
