// SPDX-License-Identifier: MIT
// Another client of the X server, for the window's tests: what a desktop's
// programs may send to the program's window.
#pragma once
#include <string>

namespace testsupport {

// The start of a drag over `window` (its X id) on `display` by a window
// that does not exist (one that has gone since): XdndEnter and
// XdndPosition, whose answer goes to that window. True once the server
// took both.
bool drag_from_a_gone_window(const std::string& display, unsigned long window);

}  // namespace testsupport
