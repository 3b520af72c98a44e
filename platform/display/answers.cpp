// SPDX-License-Identifier: MIT
#include "display/answers.h"

#include "video/screentext.h"

namespace pc::display {
namespace {

// The screen's places (1-based text cells of 8 x 16 pixels on 640 x 480).
constexpr int kFirstMessageRow = 12, kSecondMessageRow = 13, kStatusRow = 29;
constexpr int kTextFirstCol = 3, kTextLastCol = 78;
constexpr int kMenuCol = 61;  // the function menu's column beside the first message row
constexpr int kListFirstRow = 17, kListLastRow = 27, kListCol = 4, kListWidth = 50;
constexpr int kCurDirRow = 15, kCurDirCol = 22, kCurDirWidth = 39;
// The lower window's outline runs at x 15; a highlight frame's left edge two
// pixels left of the list's column, over the whole row but its last line.
constexpr int kWindowLineX = 15, kWindowLineY = 300;
constexpr int kFrameX = 8 * (kListCol - 1) - 2;

bool laid_out(const video::Adapter& a) {
    return a.width() == 640 && a.height() == 480 && a.mode().cell_height == 16 && a.cells() == 80 * 30;
}

std::string read(const video::Adapter& a, Read how, int row, int col, int count) {
    return how == Read::layer ? video::read_layer_text(a, row, col, count) : video::read_text(a, row, col, count);
}

std::size_t cells(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Cells first_col..last_col of a row cut to their text: from the first
// character to the last, with one blank after it when the run has one.
std::optional<ScreenText> text_run(const video::Adapter& a, int row, int first_col, int last_col) {
    const std::string all = video::read_text(a, row, first_col, last_col - first_col + 1);
    // Cells as UTF-8 characters: blanks are one byte, so byte offsets of
    // blanks can be counted as cells up to the first non-blank.
    const std::size_t first = all.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = all.find_last_not_of(' ');
    std::string text = all.substr(first, last - first + 1);
    if (last + 1 < all.size()) text += ' ';
    return ScreenText{row, first_col + static_cast<int>(first), std::move(text)};
}

// The lower window's interior, where lists, results and the prompts of the
// functions stand.
constexpr int kLowerFirstRow = 16, kLowerLastRow = 28, kInteriorX1 = 18, kInteriorX2 = 621;

// A message framed in the lower window: a run of the frame colour along the
// row's first pixel line and the same along its fifteenth (the frame's
// bottom), as a message's frame is drawn around its text. Its text runs from
// two pixels right of the frame's left edge to the cell before its right edge.
std::optional<ScreenText> framed_text(const video::Adapter& a, int row, uint8_t frame) {
    const int top = 16 * (row - 1), bottom = top + 14;
    int x = kInteriorX1;
    while (x <= kInteriorX2) {
        if (a.pixel(x, top) != frame || a.pixel(x, bottom) != frame) {
            ++x;
            continue;
        }
        const int left = x;
        while (x <= kInteriorX2 && a.pixel(x, top) == frame && a.pixel(x, bottom) == frame) ++x;
        const int right = x - 1;
        // A list's highlight is the entry, told apart by its place.
        if (left == kFrameX || (left + 2) % 8 != 0 || right % 8 != 0 || right - left < 2) continue;
        const int col = (left + 2) / 8 + 1;
        const int count = (right - 8 * (col - 1)) / 8;
        if (count <= 0) continue;
        return ScreenText{row, col, video::read_text(a, row, col, count)};
    }
    return std::nullopt;
}

// The list row the highlight frame stands around.
std::optional<int> highlighted_row(const video::Adapter& a) {
    if (!laid_out(a)) return std::nullopt;
    const uint8_t frame = a.pixel(kWindowLineX, kWindowLineY);
    if (frame == 0) return std::nullopt;
    for (int row = kListFirstRow; row <= kListLastRow; ++row) {
        const int top = 16 * (row - 1);
        bool edge = true;
        for (int y = top; y <= top + 14 && edge; ++y) edge = a.pixel(kFrameX, y) == frame;
        for (int x = kFrameX; x <= kFrameX + 2 && edge; ++x) edge = a.pixel(x, top) == frame && a.pixel(x, top + 14) == frame;
        if (edge) return row;
    }
    return std::nullopt;
}

}  // namespace

std::vector<ScreenText> message_rows(const video::Adapter& a) {
    std::vector<ScreenText> out;
    if (!laid_out(a)) return out;
    if (auto t = text_run(a, kFirstMessageRow, kTextFirstCol, kMenuCol - 1)) out.push_back(std::move(*t));
    if (auto t = text_run(a, kSecondMessageRow, kTextFirstCol, kTextLastCol)) out.push_back(std::move(*t));
    const uint8_t frame = a.pixel(kWindowLineX, kWindowLineY);
    if (frame != 0)
        for (int row = kLowerFirstRow; row <= kLowerLastRow; ++row)
            if (auto t = framed_text(a, row, frame)) out.push_back(std::move(*t));
    if (auto t = text_run(a, kStatusRow, kTextFirstCol, kTextLastCol)) out.push_back(std::move(*t));
    return out;
}


std::optional<ScreenText> highlighted_entry(const video::Adapter& a, Read how) {
    const auto row = highlighted_row(a);
    if (!row) return std::nullopt;
    std::string text = read(a, how, *row, kListCol, kListWidth);
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos) return ScreenText{*row, kListCol, " "};
    text.erase(last + 1);
    if (cells(text) < kListWidth) text += ' ';
    return ScreenText{*row, kListCol, std::move(text)};
}

std::string current_directory_line(const video::Adapter& a, Read how) {
    if (!laid_out(a)) return "";
    std::string text = read(a, how, kCurDirRow, kCurDirCol, kCurDirWidth);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string answer_signature(const video::Adapter& a) {
    std::string out;
    if (!laid_out(a)) return out;
    const uint8_t* p = a.pixels();
    const auto add = [&](const void* bytes, std::size_t n) { out.append(static_cast<const char*>(bytes), n); };
    const auto band = [&](int row, int first_col, int count) {
        for (int col = first_col; col < first_col + count; ++col) {
            const int cell = (row - 1) * 80 + (col - 1);
            const uint32_t key = a.cell_key(cell);
            add(&key, sizeof key);
            if (key == video::Adapter::kUnknown) {
                for (int y = 16 * (row - 1); y < 16 * row; ++y) add(p + y * 640 + 8 * (col - 1), 8);
                continue;
            }
            const auto& lines = a.cell_lines(cell);
            add(&lines.n, 1);
            for (int i = 0; i < lines.n; ++i) {
                const auto& s = lines.s[static_cast<std::size_t>(i)];
                const char stroke[] = {static_cast<char>(s.colour), static_cast<char>(s.vertical),
                                       static_cast<char>(s.at), static_cast<char>(s.from), static_cast<char>(s.to)};
                add(stroke, sizeof stroke);
            }
        }
    };
    band(kCurDirRow, kCurDirCol, kCurDirWidth);
    for (int row = kListFirstRow; row <= kListLastRow; ++row) band(row, kListCol - 1, kListWidth + 1);
    out += static_cast<char>(a.pixel(kWindowLineX, kWindowLineY));
    return out;
}

}  // namespace pc::display
