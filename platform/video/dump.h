// SPDX-License-Identifier: MIT
// Files of what the screen shows.
#pragma once
#include <string>

#include "adapter.h"

namespace pc::video {

// The screen as an 8-bit indexed PNG whose palette holds the colour every
// pixel value shows now.
bool write_png(const Adapter& a, const std::string& path, std::string* error);
// The screen as raw palette indices, one byte per pixel, row by row.
bool write_pixels(const Adapter& a, const std::string& path, std::string* error);

}  // namespace pc::video
