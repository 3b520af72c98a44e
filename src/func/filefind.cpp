// SPDX-License-Identifier: MIT
// FileFind: searches one directory for the files matching a pattern and puts
// them into the file list, showing its progress on the given row: "Searching
// Directory . . ." at the given column, the directory 26 columns further on
// (a long path runs on over the "# Of Files" label at column 60; the running
// count at column 71 is written after it for every file, so it stays
// readable). The directory is made current and searched with find first /
// find next for normal, read-only, hidden, system and archive files (mask
// 27h: no directories, no volume label). Each file's size, rounded to whole
// clusters, is added to dir_bytes; the first 299 files go into the list in
// path order, the sizes of any further ones into the overflow row 299. The
// counter goes up for every file. The caller makes the directory's drive
// current. Sub directories are not searched.
#include <cstring>

#include "dirassist.h"

namespace {
constexpr int16_t kListedFiles = SHOW_ENTRIES - 1;  // rows 0 to 298

// A text at (row, col) in a colour, as far as it goes but never past the
// last column of the row.
void put(int16_t row, int16_t col, const char* text, int16_t colour) {
    std::size_t len = std::strlen(text);
    const std::size_t room = col >= 1 && col <= 80 ? static_cast<std::size_t>(81 - col) : 0;
    if (len > room) len = room;
    if (len == 0) return;
    pc::_settextposition(row, col);
    WrtRun(text, colour, page, static_cast<int16_t>(len - 1));
}
// The space of a file past the 299 rows, rounded up to whole clusters of
// the current drive on its own, as the listed files are by the space total
// (CopySizeRebuild): their overflow row holds only the sum of their sizes.
void add_overflow_space(uint32_t size) {
    if (overflow_cluster == 0) {
        pc::diskfree_t df{};
        overflow_cluster = pc::_dos_getdiskfree(0, &df) == 0
                               ? static_cast<uint16_t>(df.sectors_per_cluster * df.bytes_per_sector)
                               : -1;
    }
    uint64_t rounded = size;
    if (overflow_cluster > 0) {
        const uint64_t c = static_cast<uint64_t>(overflow_cluster);
        rounded = (rounded + c - 1) / c * c;
    }
    const uint64_t sum = overflow_space + rounded;
    overflow_space = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}
}  // namespace

void FileFind(const char* pattern, char* directory, int16_t row, int16_t col, int16_t* count) {
    int16_t none = 0;
    if (!count) count = &none;
    int16_t last = -1;
    StrTerm(directory, PATH_LEN, &last);

    ClrArea(row, col, bclr, 73);
    put(row, col, "Searching Directory . . .", htclr);
    put(row, 60, "# Of Files", htclr);
    put(row, static_cast<int16_t>(col + 26), directory, tclr);

    pc::chdir(directory);

    // The find record lives on after the search: DOS keeps the transfer
    // area address it was given, so it must not point into a stack frame
    // that is gone.
    static pc::find_t rec;
    unsigned attrib = 0;
    if (pc::_dos_findfirst(pattern, 0x27, &rec) == 0 &&
        pc::_dos_getfileattr(rec.name, &attrib) == 0) {
        do {
            file_size = rec.size;
            if (*count >= kListedFiles) {
                FileAccumSize(&dir_bytes);
                add_overflow_space(file_size);
                // FileShow shows count + 1, the file being entered included,
                // so the count goes up after it. It stops at the largest
                // 16-bit figure rather than wrap to a negative one.
                FileShow(kListedFiles);
                if (*count < INT16_MAX) ++*count;
                if (files_unlisted < INT16_MAX) ++files_unlisted;
            } else {
                // Counted in the space total only when it went in: a path too
                // long for its row is left out of the list, and of the total.
                const int16_t before = *count;
                EnvArray(directory, rec.name, PATH_LEN, count);
                if (*count != before) FileAccumSize(&dir_bytes);
                else if (files_unlisted < INT16_MAX) ++files_unlisted;
            }
        } while (pc::_dos_findnext(&rec) == 0);
    }

    ClrArea(row, col, bclr, 73);
    env_page_num = 0;
}
