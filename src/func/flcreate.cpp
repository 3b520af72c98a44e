// SPDX-License-Identifier: MIT
// FileCreate: the last step of "2=Create File". Makes an empty file under the
// path in work_str, with no attribute bits. When a file of that name is there
// (DOS error 50h) it asks "File Already Exists - Overwrite ?", TAB, "y or n";
// any other failure of create-new shows "Couldn't Create" at once; n, N or ESC leaves the file alone and ends at
// once, with the question still on the screen; any other key cuts the file
// to length 0. The result goes into the cleared lower box: "File Created" or
// "Couldn't Create" and the path, then "Press A Key . . . ." and a key. Every
// handle opened here is closed again.
#include <cstring>

#include "dirassist.h"

namespace {
// A text at (row, col) in htclr, as far as it goes but never past the last
// column of the row.
void put(int16_t row, int16_t col, const char* text) {
    std::size_t len = strnlen(text, WORK_LEN);
    const std::size_t room = static_cast<std::size_t>(81 - col);
    if (len > room) len = room;
    if (len == 0) return;
    pc::_settextposition(row, col);
    WrtRun(text, htclr, page, static_cast<int16_t>(len - 1));
}
constexpr unsigned kFileExists = 0x50;  // the DOS error of create-new on an existing name

// Waited for, as the success is: the caller clears the box at once, and the
// failure would never be seen.
void couldnt_create() {
    put(18, 33, "Couldn't Create");
    put(19, 33, work_str);
    InpMes(23, 0, "Press A Key . . . .");
    ReadKey();
}
}  // namespace

void FileCreate() {
    SetArea(18, 245, 621, 443, bclr);

    int handle = -1;
    const unsigned made = pc::_dos_creatnew(work_str, 0, &handle);
    if (made == 0) {
        fh = static_cast<int16_t>(handle);
        pc::_dos_close(handle);
    } else if (made != kFileExists) {
        // Any other failure (no such directory, access denied) is no file
        // to overwrite: nothing to ask about.
        couldnt_create();
        return;
    } else {
        put(18, 21, "File Already Exists - Overwrite ?\ty or n");
        // The first code decides: an extended key (first code 0) is a yes,
        // whatever its scan code, which is read with it so that it does not
        // answer the key wait after "File Created".
        bool extended = false;
        const int16_t key = ReadKey(&extended);
        ch = extended ? 0 : key;
        // ESC says no as well: the answer empties the file, so the key that
        // cancels everywhere else must not mean yes here.
        if (ch == 'n' || ch == 'N' || ch == 27) return;
        // The question goes before the result is written where it stood.
        SetArea(18, 245, 621, 443, bclr);
        if (pc::_dos_creat(work_str, 0, &handle) != 0) {
            couldnt_create();
            return;
        }
        fh1 = static_cast<int16_t>(handle);
        pc::_dos_close(handle);
    }

    put(18, 35, "File Created");
    put(19, 35, work_str);
    InpMes(23, 0, "Press A Key . . . .");
    ReadKey();
}
