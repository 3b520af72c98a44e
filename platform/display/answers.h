// SPDX-License-Identifier: MIT
// What the main screen asks and offers, read back from the adapter the way
// a person reads it: the message rows a prompt stands on, the list entry the
// highlight frame stands around, the current directory line. The session
// recorder checks these before each input it writes, and the title follows
// the directory they name. Nothing here knows the program: only the places
// of its 640 x 480 screen (other modes give nothing).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "video/adapter.h"

namespace pc::display {

// Text read at 1-based (row, col).
struct ScreenText {
    int row = 0, col = 0;
    std::string text;
};

// The message rows that show something: the two prompt lines below the
// fields and the status line at the bottom, each from its first character
// to its last and the blank after it when there is one (so that a longer
// text there does not read the same), and the framed messages of the lower
// window (a confirmation, the name it is about), each as its frame holds it.
std::vector<ScreenText> message_rows(const video::Adapter& a);

// The entry of the list the highlight frame stands around, if a list shows
// one: its row and text (up to its last character, with the blank
// after it).
// How a text is read: from the pixels, as a script's expect lines read it
// (what a recording writes must read back the same), or from the adapter's
// text layer (video::read_layer_text), which is cheaper.
enum class Read { pixels, layer };

std::optional<ScreenText> highlighted_entry(const video::Adapter& a, Read how = Read::pixels);

// The path on the current directory line ("" when it shows none).
std::string current_directory_line(const video::Adapter& a, Read how = Read::pixels);

// What decides what the three above read, as bytes: each cell's text-layer
// key and lines (its pixels where the layer does not know it) along the
// current directory line and the list's rows, and the lower window's
// outline colour. Equal bytes, equal readings, so a caller need read the
// text again only when they changed.
std::string answer_signature(const video::Adapter& a);

}  // namespace pc::display
