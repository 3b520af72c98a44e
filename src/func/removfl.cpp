// SPDX-License-Identifier: MIT
// RemoveFile: deletes every file still in the file list, in row order. The
// directory (dr_spec, search_dir, sub_dir) is made current and shown on the
// main screen, the list in two columns in the lower box, and on row 29
// "Now Removing Files:" with the path being removed. A file that is gone
// leaves a blank row and the list is drawn again without it; a file DOS
// refuses to delete (read-only, already gone, no trash for it) stays in the
// list, and at the end "Files Not Removed: n" waits for a key. Matched files
// the list had no row for (files_unlisted) count among them.
// The caller asks for the confirmation and restores drive and directory.
#include <cstring>
#include <string>

#include "dirassist.h"

namespace {

const char kRemoving[] = "Now Removing Files:";

bool blank_text(const char* text, std::size_t cap) {
    const std::size_t len = strnlen(text, cap);
    for (std::size_t i = 0; i < len; ++i)
        if (text[i] != ' ') return false;
    return true;
}

void show_list() {
    env_down = 0;
    env_page_num = 300;
    FilePage(17, 27, 4, 41, 36);
}

}  // namespace

void RemoveFile() {
    // The directory: the drive, then its root or the directory and the sub
    // directory joined with backslashes. PathBuild refuses a part that would
    // run past the 50 characters; the removal needs no more than the paths
    // of the rows in any case.
    char work[PATH_BUF];
    std::memset(work, 0, sizeof work);
    work[0] = dr_spec[0];
    work[1] = dr_spec[1];
    if (blank_text(search_dir, PATH_LEN)) {
        work[2] = '\\';
    } else {
        PathBuild(work, search_dir, PATH_LEN);
        if (!blank_text(sub_dir, PATH_LEN)) PathBuild(work, sub_dir, PATH_LEN);
    }
    int16_t last = 0;
    StrTerm(work, PATH_LEN, &last);

    // Whether the change works is not tested: the rows hold full paths.
    pc::_chdrive(fr_drive);
    pc::chdir(work);
    // The drive's current directory, drive letter first; one that does not
    // fit the field leaves the built path on show.
    ReadCurDir(fr_drive, work);
    CurDirPrint(work, 15, 22);

    show_list();
    pc::_settextposition(29, 4);
    WrtStrVarLen(kRemoving, htclr, page, static_cast<int16_t>(sizeof kRemoving - 2));

    const int16_t last_row = show_num < SHOW_ENTRIES - 1 ? show_num : static_cast<int16_t>(SHOW_ENTRIES - 1);
    int16_t kept = 0;  // listed files that are still there
    for (int16_t r = 0; r <= last_row; ++r) {
        char* path = showarr[r];
        if (blank_text(path, PATH_LEN)) continue;
        StrTerm(path, static_cast<int16_t>(strnlen(path, PATH_LEN)), &last);
        // The path of a file that stayed is still on show: it is cleared
        // first, or a shorter path written over it would keep its tail.
        ClrArea(29, 24, bclr, 53);
        pc::_settextposition(29, 24);
        WrtStrVarLen(path, tclr, page, PATH_LEN - 1);

        // A row with a wildcard or a selection mark in it names no single
        // file: it is never handed to the delete.
        if (std::strpbrk(path, "*?") || pc::remove(path) != 0) {
            ++kept;
            continue;
        }

        StrBlank(path, 1, PATH_LEN);
        ClrArea(29, 24, bclr, 53);
        show_list();
    }
    ClrArea(29, 4, bclr, 74);
    // Files no trash would take are refused like any other delete; one line
    // on the host's error stream per erase says why, and what to do about it.
    const std::string volume = pc::trash_refusal();
    if (!volume.empty()) {
        const std::string note = "files on " + volume +
                                 " were not erased: no trash takes them there; "
                                 "DIRASSIST_TRASH=off deletes for good";
        pc::host_note(note.c_str());
    }
    // Matched files the list had no row for stay as well, and are counted
    // with them (the caller sets files_unlisted to 0 when the user marked
    // the files to go).
    if (files_unlisted > 0) {
        const int32_t all = static_cast<int32_t>(kept) + files_unlisted;
        kept = static_cast<int16_t>(all > INT16_MAX ? INT16_MAX : all);
    }

    // Files DOS refused (read-only, gone, or no trash would take them) stay
    // in the list on the screen; the count of them waits for a key, so that
    // the erase does not end looking as if it had removed them all.
    if (kept > 0) {
        char message[64] = "Files Not Removed: ";
        char number[8];
        pc::itoa(kept, number, 10);
        std::strcat(message, number);
        std::strcat(message, " - Press A Key . . . .");
        InpMes(29, 0, message);
        MouseCursorOn();
        MouseGetStatus();
        MouseCursorOff();
        if (m2 != 0) {
            MouseRelease();
        } else {
            ReadKey();
        }
        ClrArea(29, 4, bclr, 74);
    }
}
