// SPDX-License-Identifier: MIT
// A terminal type's capabilities, read from the terminal database in the
// test process (the display's own reading is not used).
#pragma once
#include <string>

namespace termtest {

// The capability's string for a terminal type ("" when the type lacks it,
// or there is no such type).
std::string capability(const std::string& term, const std::string& cap);

}  // namespace termtest
