// SPDX-License-Identifier: MIT
// DOS Directory Assistance: the program shell. Start-up, the function-code
// loop with its two re-entry points (loop top and field reset), the chain of
// location prompts every function starts with, and the way out.
//
// The loop is a small state machine: each step returns the step that comes
// next, so the re-entry points the functions come back to are plain values.
#include <getopt.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dirassist.h"

#ifndef DIRASSIST_VERSION
#define DIRASSIST_VERSION "unknown"
#endif

namespace {

enum class Step {
    loop_top,
    field_reset,
    function_prompt,
    dispatch,
    redispatch,
    list_selection,
    drive_prompt,
    directory_prompt,
    sub_directory_prompts,
    level_step,
    file_name_prompt,
    function,
    remove_directory,
    erase_search,
    size_prompt,
    confirmation,
    resize,
    file_directory,
    rename_to,
    shut_down,
};

bool mouse_in_use() { return (mosyn[0] == 'Y' || mosyn[0] == 'y') && mos_sup == 0x59; }

bool cancelled() { return ilen == 0 && l == 0; }

bool field_blank(const char* field, int16_t n) {
    int16_t flag = 0;
    StrBlankCheck(field, n, &flag);
    return flag == 1;
}

// drv_path := the drive's letter, a colon, a backslash and "*.*".
void set_drv_path(int drive) {
    drv_path[0] = DriveLetter(drive);
    std::strcpy(drv_path + 1, ":\\*.*");
}

// The current-directory line: erases 39 cells at row 15, column 22 and
// writes the path there.
void show_directory(const char* path) {
    lchr = 39;
    CurDirPrint(path, 15, 22);
    lchr = lchr_sv;
}

// Reads the current directory of drive_no into path_hold and shows it.
void show_drive_directory() {
    ReadCurDir(drive_no, path_hold);
    show_directory(path_hold);
}

// Writes the first `cells` characters of a field at (row, col), fewer when
// it ends first; in the background colour this erases the field.
void put_field(const char* field, int16_t row, int16_t col, int16_t colour, int16_t cells) {
    pc::_settextposition(row, col);
    WrtRun(field, colour, page, static_cast<int16_t>(cells - 1));
}

// Erases the 30 cells of a location field at (row, 30): the levels shown
// there may be longer than the field's text now is.
void erase_field(int16_t row) {
    static const char blanks[] = "                              ";
    put_field(blanks, row, 30, bclr, 30);
}

void clear_message_lines() {
    ClrArea(12, 13, bclr, 49);
    ClrArea(13, 13, bclr, 54);
}

void clear_lower_window() { SetArea(18, 245, 621, 443, bclr); }

void trim_work_str() {
    int16_t last = 0;
    StrTerm(work_str, WORK_LEN, &last);
}

// The wait of the confirmations and results: the mouse pointer shown at
// (row, col) until a key or a button comes. True for ESC or both buttons;
// any other key or button goes on.
// A click is waited out (MouseRelease), or it would answer the
// confirmations that follow as well (a resize would go through both of its
// questions unasked).
bool wait_key(int16_t row, int16_t col) {
    MouseCursorOn();
    MouseSetPos(row, col);
    MouseGetStatus();
    MouseCursorOff();
    if (m2 != 0) {
        MouseRelease();
        return m2 == 3;
    }
    ch = ReadKey();
    return ch == 27;
}

// Writes a text at (row, col) in its whole length.
void put_text(int16_t row, int16_t col, const char* text, int16_t colour) {
    pc::_settextposition(row, col);
    WrtRun(text, colour, page, WORK_LEN);
}

// Copies a field into a zero-terminated text without its trailing blanks.
void trimmed(char* dst, const char* field, int16_t width) {
    std::memcpy(dst, field, static_cast<std::size_t>(width));
    dst[width] = 0;
    int16_t last = 0;
    StrTerm(dst, width, &last);
}

// Selects drive_no, changes to dir_path, reads the directory DOS made
// current back into dir_path and shows it. False when dir_path could not be
// entered (dir_path is then the directory that is current instead).
bool enter_dir_path() {
    pc::_chdrive(drive_no);
    const bool entered = pc::chdir(dir_path) == 0;
    ReadCurDir(drive_no, dir_path);
    show_directory(dir_path);
    return entered;
}

// Scans the directory tree of `drive` into the directory list, with the
// notice on the status line, and goes back to the start drive and directory.
// The list's directories are then watched, so that one made, removed or
// renamed on the host brings the list up to date when it is next about to
// be shown (list_selection) or before the next function code is asked for
// (field_reset).
void rescan(int drive) {
    set_drv_path(drive);
    ResetEnv(static_cast<int16_t>(drive - 1), 29);
    SetDosPath(drv_path);
    static char paths[FILEPATH_SORTED][PATH_BUF];
    const char* listed[FILEPATH_SORTED];
    int n = 0;
    for (; n < FILEPATH_SORTED && filepath[n][0] != '{'; ++n) {
        trimmed(paths[n], filepath[n], PATH_LEN);
        listed[n] = paths[n];
    }
    pc::_dos_watchdirs(listed, n);
}

// ---------------------------------------------------------------- start-up

void start_up() {
    static const int16_t rows[MENU_ENTRIES] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 0};
    static const int16_t ends[MENU_ENTRIES] = {76, 74, 73, 72, 76, 74, 73, 76, 73, 0};
    for (int i = 0; i < MENU_ENTRIES; ++i) {
        frow[i] = rows[i];
        fcol[i] = i < 9 ? 61 : 0;
        fend[i] = ends[i];
        fcd[i] = i < 9 ? static_cast<int16_t>('0' + i) : '0';
    }

    dos_dir[0] = 0;
    SetDosEnv();
    dir_change = 0;

    const int16_t start = DriveNumber(cur_dir[0]);
    rescan(start ? start : old_drive);
    cur_drv_no = static_cast<int16_t>(old_drive);
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    SetDosEnv();
    ClrArea(29, 19, bclr, 45);
    StrBlank(search_dir, 1, PATH_LEN);

    oldcursor = pc::_gettextcursor();
    newcursor = 0x0007;
    pc::_settextcursor(newcursor);

    get_err = GetVideoMode();
    if (get_err == 0 && SetBestColorGraphicsMode() == 0) {
        pc::fputs("No Medium Resolution Color Support\n", pc::std_err);
        pc::exit(1);
    }
    SetFactors();
    blkchr = ' ';
    mos_sup = 'Y';
    page = getPage();
    pc::_settextcolor(7);
    lchr = lchr_sv = 28;

    inregs.x.ax = 0;
    pc::int86(0x33, &inregs, &outregs);
    mosyn[0] = outregs.x.ax == 0 ? 'N' : 'Y';
    mosyn[1] = 0;
    if (mouse_in_use()) MouseInit();

    SetColourRoles();
    Set_Dir_Screen();
}

[[noreturn]] void shut_down() {
    if (get_err != 0) ReStorePalette();
    pc::_settextcursor(oldcursor);
    pc::flushall();
    pc::_setvideomode(pc::_DEFAULTMODE);
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    pc::system("CLS");
    pc::exit(0);
}

// ---------------------------------------------------------------- the loop

// The directory list of the drive on show is built again, with the notice.
void rebuild_list() {
    ClrArea(29, 4, bclr, 74);
    rescan(cur_drv_no);
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    SetDosEnv();
    ClrArea(29, 19, bclr, 45);
    StrBlank(search_dir, 1, PATH_LEN);
}

Step loop_top() {
    if (dir_change == 1 && drive_no == static_cast<uint16_t>(cur_drv_no)) {
        rebuild_list();
        dir_change = 0;
    }
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    ReadCurDir(old_drive, cur_dir, CUR_DIR_READ);
    show_directory(cur_dir);
    return Step::field_reset;
}

Step field_reset() {
    // Directories made, removed or renamed on the host since the list was
    // built: it is built again before the function code is asked for.
    if (pc::_dos_dirschanged() != 0) rebuild_list();
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    clear_lower_window();
    ReadCurDir(old_drive, path_hold);
    show_directory(path_hold);
    ClrArea(29, 4, bclr, 76);
    clear_message_lines();
    // A long message centred on row 12 reaches into the menu line there.
    pc::_settextposition(12, 61);
    writString("8=File Rename", tclr, page);
    put_field("    ", 15, 75, bclr, 4);  // the count after "Files Found:", columns 75 to 78
    env_switch = 1;

    dos_func_code[0] = ' ';
    dos_func_code[1] = 0;
    put_field(dos_func_code, 3, 77, bclr, 1);

    dr_spec[0] = DriveLetter(cur_drv_no);
    dr_spec[1] = ':';
    dr_spec[2] = 0;
    put_field(dr_spec, 5, 30, bclr, 2);

    StrBlank(search_dir, 1, PATH_LEN);
    StrBlank(sub_dir, 1, PATH_LEN);
    StrBlank(searchfile, 1, PATH_LEN);
    put_field(search_dir, 6, 30, bclr, 28);
    put_field(sub_dir, 7, 30, bclr, 28);
    put_field(searchfile, 9, 30, bclr, 28);
    StrBlank(fl_size, 1, 8);
    put_field(fl_size, 10, 30, bclr, 8);

    for (auto& entry : sep_dir) StrBlank(entry, 1, PATH_LEN);
    return Step::function_prompt;
}

Step function_prompt() {
    ClrArea(12, 13, bclr, 49);
    InpMes(12, 0, "Enter Function Code or ESC To Terminate");
    pc::_settextposition(3, 77);
    if (mouse_in_use()) {
        MouseCursorOn();
        MouseSetPos(3, 77);
        MouseCursorOff();
        MosFuncInput();
        pc::_settextposition(3, 77);
        writString(dos_func_code, htclr, page);
    } else {
        StrAll(new_, dos_func_code, 2, 1, 3, 77, 1, 1, 1, 0, tclr, htclr, 12);
    }
    ClrArea(12, 13, bclr, 49);
    if (ilen == 0) return Step::shut_down;
    const auto code = static_cast<signed char>(dos_func_code[0]);
    if (code < '0' || code > '8') return Step::field_reset;
    pc::_settextposition(3, 77);
    writString(dos_func_code, tclr, page);
    return Step::dispatch;
}

Step dispatch() {
    func_eight = 0;
    dir_switch = 0;
    env_switch = 0;
    show_num = 0;
    pgdn = 0;
    // dir_change is kept: a directory made or removed since the list was
    // built has the list rebuilt before it is shown again.
    return Step::redispatch;
}

Step redispatch() {
    return dos_func_code[0] <= '1' ? Step::drive_prompt : Step::list_selection;
}

// The pick from the directory list that codes 2 to 8 start with (and the
// rename target of code 8): the list of the drive on show, a highlight to
// move, Enter or a click to choose; ESC falls back to the typed prompts.
Step list_selection() {
    dir_switch = 3;
    env_switch = 1;
    dos_func_code_sav[0] = dos_func_code[0];
    dos_func_code_sav[1] = 0;
    dos_func_code[0] = '9';
    if (dir_change == 1 || pc::_dos_dirschanged() != 0) {
        // A directory was made or removed at the prompts since the list was
        // built (during any function), or on the host while the program
        // waited (at the function code, at a prompt): the list shows the
        // tree as it is now.
        ClrArea(29, 4, bclr, 74);
        rescan(cur_drv_no);
        ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
        SetDosEnv();
        ClrArea(29, 19, bclr, 45);
        dir_change = 0;
    }
    EnvShowBuild();
    env_page_num = 0;
    ShowDir();
    rw = 17;
    cl = 4;
    const bool rename_target = dos_func_code_sav[0] == '8' && func_eight == 1;
    if (rename_target) {
        ClrArea(12, 13, bclr, 49);
        InpMes(12, 0, "Select Rename To Directory");
    }
    ShowItemSelect(17, 27, 4, 0, 50, &env_page_num, &rw, &cl);
    dos_func_code[0] = dos_func_code_sav[0];
    if (rename_target) {
        ClrArea(12, 13, bclr, 49);
        return ilen == 1 ? Step::rename_to : Step::field_reset;
    }
    if (ilen != 1) return Step::drive_prompt;

    const int chosen = env_page_num + rw - 17;
    if (chosen < 0 || chosen >= SHOW_ENTRIES) return Step::drive_prompt;
    StrCopy(exec_dir, showarr[chosen], 1, PATH_LEN, 1);
    DriveDirSub(exec_dir, dr_spec, search_dir, sub_dir, PATH_LEN, PATH_LEN);
    if (exec_dir[3] == 0 || exec_dir[3] == ' ') {
        StrBlank(search_dir, 1, PATH_LEN);
        StrBlank(sub_dir, 1, PATH_LEN);
        for (auto& entry : sep_dir) StrBlank(entry, 1, PATH_LEN);
    }
    put_field(dr_spec, 5, 30, tclr, 2);
    put_field(search_dir, 6, 30, tclr, 28);
    put_field(sub_dir, 7, 30, tclr, 28);
    env_switch = 0;
    show_num = 0;
    clear_lower_window();
    return Step::drive_prompt;
}

Step function() {
    switch (dos_func_code[0]) {
        case '3':
        case '4': return Step::remove_directory;
        case '5': return Step::erase_search;
        case '7': return Step::file_directory;
        case '2': return Step::confirmation;
        default: return Step::field_reset;
    }
}

// ---------------------------------------------------------------- directory functions

// Remove Dir and Remove Sub Dir: out of the directory first (to the drive's
// root), then the confirmation and the removal of dir_path.
Step remove_directory() {
    const char root[4] = {DriveLetter(drive_no), ':', '\\', 0};
    pc::_chdrive(drive_no);
    pc::chdir(root);
    ReadCurDir(drive_no, inkey);
    show_directory(inkey);
    clear_lower_window();
    InpMes(20, 0, dir_path);
    InpMes(22, 0, "Any Key To Remove Directory - ESC To Cancel");
    if (!wait_key(15, 40)) {
        ilen = static_cast<int16_t>(pc::rmdir(dir_path));
        if (ilen == 0) {
            InpMes(24, 0, "Directory Successfully Removed");
            dir_change = 1;
        } else {
            pc::_settextposition(23, 27);
            pc::perror("Error - ");
            InpMes(24, 0, "*** Couldn't Remove Directory ***");
        }
        InpMes(26, 0, "Press A Key . . . .");
        wait_key(15, 40);
    }
    clear_lower_window();
    return Step::loop_top;
}

// ---------------------------------------------------------------- file functions

// Erase A File, before its confirmation: the matching files of the
// directory are found and listed, and the user may narrow them down.
Step erase_search() {
    std::strcpy(buffer, work_str);
    show_num = 0;
    dir_bytes = 0;
    env_switch = 1;

    // dir_path := drive, then the directory and the sub-directory levels.
    StrBlank(dir_path, 1, PATH_LEN);
    StrCopy(dir_path, dr_spec, 1, 2, 1);
    if (field_blank(search_dir, PATH_LEN)) {
        std::strcat(dir_path, "\\");
    } else {
        char part[PATH_BUF];
        trimmed(part, search_dir, PATH_LEN);
        PathBuild(dir_path, part, PATH_LEN);
        if (!field_blank(sub_dir, PATH_LEN)) {
            trimmed(part, sub_dir, PATH_LEN);
            PathBuild(dir_path, part, PATH_LEN);
        }
    }
    const bool entered = enter_dir_path();
    put_field(searchfile, 9, 30, tclr, 30);

    // A directory that is gone (renamed or removed since the list was made)
    // finds nothing: the directory current instead is not the one the
    // confirmation line names, and its files must not be erased. (FuncFile
    // finds nothing for a pattern that names a drive, such as ":".)
    FuncFile(entered ? searchfile : ":");
    for (int16_t r = 0; r <= show_num && r < SHOW_ENTRIES; ++r) {
        int16_t last = 0;
        StrTerm(showarr[r], PATH_LEN, &last);
    }
    dir_switch = 3;
    env_page_num = 0;
    dos_func_code[0] = '9';
    ShowDir();
    dos_func_code[0] = '5';
    rw = 17;
    cl = 4;
    show_num_save = show_num;
    if (!field_blank(showarr[0], PATH_LEN) && showarr[0][0] != 0) {
        dos_func_code[0] = '9';
        ShowCopySelect(17, 27, 4, 0, 50, &env_page_num, &rw, &cl);
        dos_func_code[0] = '5';
    }
    // Marked files are what the user chose: the files the list had no row
    // for are then not files the erase left behind.
    if (show_num != show_num_save) files_unlisted = 0;
    CopySizeRebuild(static_cast<int16_t>(drive_no), &from_copy_bytes);
    std::strcpy(work_str, buffer);
    if (show_num == show_num_save) {
        put_field(searchfile, 9, 30, tclr, 30);
        dir_switch = 0;
    } else {
        dir_switch = 3;
        dos_func_code[0] = '9';
        ShowDir();
        dos_func_code[0] = '5';
    }
    return Step::confirmation;
}

// File Resize: the new size, before the confirmation.
Step size_prompt() {
    StrBlank(fl_size, 1, 8);
    put_field(fl_size, 10, 30, bclr, 8);
    ClrArea(12, 13, bclr, 49);
    InpMes(12, 0, "Enter File Size In Bytes");
    StrAll(new_, fl_size, 2, 8, 10, 30, 1, 8, 1, 0, tclr, htclr, 12);
    ClrArea(12, 13, bclr, 49);
    if (ilen == 0) return Step::file_name_prompt;
    file_size = static_cast<uint32_t>(pc::atol(fl_size));
    return Step::confirmation;
}

// The confirmation line of create, erase and resize, shown from the
// command interpreter's directory; then the function's work.
Step confirmation() {
    const char code = dos_func_code[0];
    std::strcpy(buffer, work_str);
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    trimmed(exec_dir, dos_dir, PATH_LEN);
    pc::chdir(exec_dir);
    show_directory(exec_dir);
    if (code == '5') {
        // "ERASE", a blank and the name, within the 128 characters of work_str.
        std::size_t n = std::strlen(buffer);
        if (n > WORK_LEN - 6) n = WORK_LEN - 6;
        std::memcpy(work_str, "ERASE ", 6);
        std::memcpy(work_str + 6, buffer, n);
        work_str[6 + n] = 0;
    } else {
        std::strcpy(work_str, buffer);
    }
    clear_message_lines();
    InpMes(12, 0, work_str);
    InpMes(13, 0, "ESC To Terminate - Any Key To Contunue");
    if (wait_key(15, 40)) return Step::field_reset;
    std::strcpy(work_str, buffer);

    if (code == '6') return Step::resize;
    if (code == '5') {
        RemoveFile();
        ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
        return Step::loop_top;
    }
    clear_lower_window();
    FileCreate();
    clear_lower_window();
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    return dir_change == 1 ? Step::loop_top : Step::field_reset;
}

Step resize() {
    clear_lower_window();
    fh = static_cast<int16_t>(
        pc::open(work_str, pc::OF_RDWR | pc::OF_CREAT, pc::PM_IREAD | pc::PM_IWRITE));
    char number[16];
    if (fh < 0) {
        put_text(27, 20, "Unable To Open", htclr);
        put_text(27, 35, work_str, htclr);
        InpMes(28, 0, "Press A Key . . . .");
        wait_key(15, 40);
        // Row 28 reaches two pixel lines below the lower window cleared
        // next: the message's frame and the tail of its "y" stood there.
        // The box line below them stays.
        SetArea(18, 444, 621, 445, bclr);
    } else {
        file_size = static_cast<uint32_t>(pc::filelength(fh));
        put_text(19, 25, "Current Size Is:", tclr);
        put_text(19, 48, pc::ultoa(file_size, number, 10), htclr);
        // The size as the field is read ("12ab" is 12, "abc" and blanks 0):
        // what is shown is what the file is cut or extended to.
        const int32_t wanted = pc::atol(fl_size);
        file_size = static_cast<uint32_t>(wanted);
        put_text(23, 25, "File Size Will Be:", tclr);
        put_text(23, 48, pc::ltoa(wanted, number, 10), htclr);
        InpMes(27, 0, "ESC To Terminate - Any Key To Continue");
        if (!wait_key(15, 40)) {
            // A size beyond what a DOS file can hold is refused like any
            // other length DOS cannot set.
            const bool set = wanted >= 0 && pc::chsize(fh, wanted) == 0;
            put_text(25, 25, set ? "New File Size Is:" : "File Size Not Changed:", tclr);
            put_text(25, 48, pc::ultoa(static_cast<uint32_t>(pc::filelength(fh)), number, 10),
                     htclr);
            ClrArea(27, 4, bclr, 72);
            InpMes(27, 0, "Press A Key . . . .");
            wait_key(15, 40);
        }
        pc::close(fh);
    }
    clear_lower_window();
    return dir_change == 1 ? Step::loop_top : Step::field_reset;
}

// File Directory: the matching files of the directory with their sizes,
// dates and space, paged until ESC.
Step file_directory() {
    if (dir_path[2] == 0 || dir_path[2] == ' ') {
        dir_path[2] = '\\';
        dir_path[3] = 0;
    }
    show_num = 0;
    const bool entered = enter_dir_path();
    std::strcpy(buffer, work_str);
    // A directory that could not be entered finds nothing, as for the
    // erase: the directory current instead is not the one the field names.
    FuncFile(entered ? searchfile : ":");
    std::strcpy(work_str, buffer);
    CopySizeRebuild(static_cast<int16_t>(drive_no), &from_copy_bytes);
    ShowDir();
    return Step::field_reset;
}

// File Rename, once the target directory was picked: the new name, both
// names shown, and the rename (a move when the directory differs).
Step rename_to() {
    const int chosen = env_page_num + rw - 17;
    if (chosen < 0 || chosen >= SHOW_ENTRIES) return Step::field_reset;
    trimmed(to_file_name, showarr[chosen], PATH_LEN);
    StrBlank(to_searchfile, 1, PATH_LEN);
    clear_lower_window();
    put_text(17, 5, "To File Name:", htclr);
    env_switch = 0;
    InpFile(to_searchfile, 12, 13, 49, 0, 17, 20, "Enter Rename To File Name or ESC");
    ClrArea(12, 13, bclr, 49);
    if (ilen == 0 || field_blank(to_searchfile, PATH_LEN)) return Step::field_reset;

    char name[PATH_BUF];
    trimmed(name, to_searchfile, PATH_LEN);
    std::size_t len = std::strlen(to_file_name);
    const bool root = len > 0 && to_file_name[len - 1] == '\\';
    clear_lower_window();
    // A target that would not fit the 50-character name field is refused
    // as a rename DOS refuses.
    const bool fits = len + (root ? 0 : 1) + std::strlen(name) <= PATH_LEN;
    if (fits) {
        if (!root) std::strcat(to_file_name, "\\");
        std::strcat(to_file_name, name);
        put_text(18, 5, "Change From:", htclr);
        put_text(18, 25, from_file_name, tclr);
        put_text(20, 5, "Change To:", htclr);
        put_text(20, 25, to_file_name, tclr);
        InpMes(22, 0, "Press Any Key To Continue - ESC To Terminate");
        if (wait_key(23, 40)) return Step::field_reset;
    }
    const bool renamed = fits && pc::rename(from_file_name, to_file_name) == 0;
    put_text(25, 20, renamed ? "File Has Been Renamed . . . ." : "Unable To Rename File . . . .",
             htclr);
    put_text(27, 25, "Press A Key . . . .", tclr);
    wait_key(23, 40);
    // A directory given a new name changes the directory list: it is built
    // again, so that no later pick offers the old name.
    unsigned attributes = 0;
    if (renamed && pc::_dos_getfileattr(to_file_name, &attributes) == 0 &&
        (attributes & pc::ATTR_SUBDIR) != 0) {
        dir_change = 1;
        return Step::loop_top;
    }
    return Step::field_reset;
}

// ---------------------------------------------------------------- location prompts

Step drive_prompt() {
    pgdn = 0;
    from_copy_bytes = 0;
    StrBlank(work_str, 1, WORK_LEN);
    work_str[0] = 0;
    StrBlank(dir_path, 1, PATH_LEN);
    dir_path[0] = 0;
    dir_switch = 0;
    put_field(dr_spec, 5, 30, bclr, 2);

    InpDrive(dr_spec, 12, 13, 49, 0, 5, 30, "Enter Drive, Such As C:, PGDN or ESC");
    clear_message_lines();
    if (cancelled()) return Step::field_reset;
    pgdn = ch;

    if (drive_no != static_cast<uint16_t>(cur_drv_no)) {
        // Another drive: its tree becomes the directory list, and the
        // function starts again on it.
        rescan(drive_no);
        cur_drv_no = static_cast<int16_t>(drive_no);
        ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
        SetDosEnv();
        pc::_chdrive(drive_no);
        ClrArea(29, 19, bclr, 45);
        StrBlank(search_dir, 1, PATH_LEN);
        return Step::redispatch;
    }
    fr_drive = static_cast<int16_t>(drive_no);
    StrCopy(dir_path, dr_spec, 1, 2, 1);
    return Step::directory_prompt;
}

Step directory_prompt() {
    const char code = dos_func_code[0];
    if (!(pgdn == KEY_PGDN && code != '0')) {
        InpDir(search_dir, 12, 13, 49, 0, 6, 30, "Enter Directory, PGDN or ESC", &k);
        clear_message_lines();
        if (cancelled()) return Step::drive_prompt;
        if (code == '0') return Step::loop_top;
        pgdn = ch;
    }
    if (!field_blank(search_dir, PATH_LEN)) {
        PathBuild(dir_path, search_dir, PATH_LEN);
        dir_switch = 0;
    } else {
        dir_switch = 1;
    }
    trim_work_str();
    show_drive_directory();
    if (code == '3') return Step::function;
    return Step::sub_directory_prompts;
}

Step sub_directory_prompts() {
    s = 0;
    StrBlank(exec_dir, 1, PATH_LEN);
    exec_dir[0] = 0;
    return Step::level_step;
}

// Levels complete: the levels accepted stand in the sub-directory field, the
// fields are split again from the full path.
Step levels_done() {
    // The levels as accepted, up to column 59: further on the text would
    // run into the menu line "3=Remove Dir", which is never drawn again.
    put_field(exec_dir, 7, 30, tclr, 30);
    DriveDirSub(dir_path, dr_spec, search_dir, sub_dir, PATH_LEN, PATH_LEN);
    trim_work_str();
    show_drive_directory();
    const char code = dos_func_code[0];
    if (code == '4') return Step::function;
    if (code == '1') return Step::loop_top;
    return Step::file_name_prompt;
}

Step level_step() {
    erase_field(7);
    // After the last entry of sep_dir there is no level left to offer. The
    // last entry of a deep path holds all its remaining levels (F\G\H): they
    // are offered one at a time, since the field edits 30 characters.
    if (s < SEP_DIR_ENTRIES) {
        StrCopy(sub_dir, sep_dir[s], 1, PATH_LEN, 1);
        if (char* more = std::strchr(sub_dir, '\\')) {
            std::memset(more, ' ', static_cast<std::size_t>(sub_dir + PATH_LEN - more));
            sub_dir[PATH_LEN] = 0;
        }
    } else {
        StrBlank(sub_dir, 1, PATH_LEN);
    }
    put_field(sub_dir, 7, 30, tclr, 28);

    if (pgdn != KEY_PGDN) {
        InpDir(sub_dir, 12, 13, 49, 0, 7, 30, "Enter Sub Directory or ESC", &k);
        clear_message_lines();
        if (cancelled()) {
            StrBlank(sub_dir, 1, PATH_LEN);
            erase_field(7);
            StrCopy(work_str, dr_spec, 1, 2, 1);
            StrCopy(dir_path, dr_spec, 1, 2, 1);
            DriveDirSub(dir_path, dr_spec, search_dir, sub_dir, PATH_LEN, PATH_LEN);
            // The directory prompt starts again from an empty field: the
            // name it showed goes too, or Enter would take the root under it.
            erase_field(6);
            pgdn = 0;
            return Step::directory_prompt;
        }
    }
    if (field_blank(sub_dir, PATH_LEN)) return levels_done();

    // Each level goes below the path built so far; a level that would not
    // fit the 50-character paths ends the levels there.
    if (PathBuild(dir_path, sub_dir, PATH_LEN) != 0) return levels_done();
    PathBuild(exec_dir, sub_dir, PATH_LEN);
    trim_work_str();
    show_drive_directory();
    erase_field(7);
    if (s < SEP_DIR_ENTRIES && std::strchr(sep_dir[s], '\\') != nullptr) {
        // Levels left in this entry: the next one is offered from it.
        char rest[PATH_BUF];
        std::strcpy(rest, std::strchr(sep_dir[s], '\\') + 1);
        StrBlank(sep_dir[s], 1, PATH_LEN);
        std::memcpy(sep_dir[s], rest, std::strlen(rest));
        int16_t last = 0;
        StrTerm(sep_dir[s], PATH_LEN, &last);
        return Step::level_step;
    }
    ++s;
    if (s >= SEP_DIR_ENTRIES || field_blank(sep_dir[s], PATH_LEN)) return levels_done();
    return Step::level_step;
}

Step file_name_prompt() {
    put_field(searchfile, 9, 30, bclr, 28);
    show_num = 0;
    env_switch = 0;
    if (pgdn != KEY_PGDN) {
        InpFile(searchfile, 12, 13, 49, 0, 9, 30, "Enter From File Name , Wild Cards or ESC");
        ClrArea(12, 13, bclr, 49);
        if (cancelled()) {
            StrBlank(searchfile, 1, PATH_LEN);
            put_field(searchfile, 9, 30, bclr, 28);
            pgdn = 0;
            return Step::level_step;
        }
    }
    if (field_blank(searchfile, PATH_LEN)) {
        StrBlank(searchfile, 1, PATH_LEN);
        std::memcpy(searchfile, "*.*", 3);
        put_field(searchfile, 9, 30, tclr, 28);
    }

    // work_str := dir_path without a trailing backslash, a backslash and the
    // name (within its 128 characters). Rename keeps the name in the
    // 50-character from_file_name: for it a longer name is refused and asked
    // for again.
    char name[PATH_BUF];
    std::memcpy(name, searchfile, PATH_LEN);
    name[PATH_LEN] = 0;
    int16_t last = 0;
    StrTerm(name, PATH_LEN, &last);
    std::strcpy(work_str, dir_path);
    std::size_t len = std::strlen(work_str);
    if (len > 0 && work_str[len - 1] == '\\') work_str[--len] = 0;
    const bool fits = len + 1 + std::strlen(name) <= PATH_LEN;
    if (!fits && dos_func_code[0] == '8') {
        StrBlank(searchfile, 1, PATH_LEN);
        put_field(searchfile, 9, 30, bclr, 28);
        pgdn = 0;
        return Step::file_name_prompt;
    }
    std::strcat(work_str, "\\");
    std::strcat(work_str, name);
    if (fits) std::strcpy(from_file_name, work_str);
    else from_file_name[0] = 0;
    pgdn = 0;

    if (dos_func_code[0] == '8' && func_eight == 0) {
        func_eight = 1;
        return Step::list_selection;
    }
    if (dos_func_code[0] == '6') return Step::size_prompt;
    return Step::function;
}

// ------------------------------------------------------------ command line

const char usage_text[] =
    "Usage: dirassist [OPTIONS] [DIRECTORY]\n"
    "Full-screen directory and file assistant over DOS drives mapped to host\n"
    "directories. Starts in DIRECTORY (default: the current directory), which\n"
    "is drive C: unless DIRASSIST_DRIVE_C maps another directory.\n"
    "\n"
    "Options:\n"
    "  -h, --help                 show this help and exit\n"
    "  -V, --version              show the version and exit\n"
    "  -s, --script FILE          run headless, fed from the script FILE\n"
    "                             (sets DIRASSIST_SCRIPT)\n"
    "  -d, --display KIND         window or terminal (sets DIRASSIST_DISPLAY); with\n"
    "                             --script, the replay is shown there\n"
    "  -r, --record FILE          write the session to FILE as a script that replays\n"
    "                             it (sets DIRASSIST_RECORD)\n"
    "\n"
    "Settings (environment variables):\n"
    "  DIRASSIST_DRIVE_<L>=DIR    map drive L: (A to Z) to the host directory DIR\n"
    "  DIRASSIST_ADAPTER=KIND     vga, ega, cga or none: the graphics modes offered\n"
    "  DIRASSIST_MOUSE=none       no mouse driver\n"
    "  DIRASSIST_TRASH=off        erase files for good instead of to the trash\n"
    "  DIRASSIST_SCRIPT=FILE      run headless, fed from a script\n"
    "  DIRASSIST_DISPLAY=KIND     window or terminal\n"
    "  DIRASSIST_SCALE=N|fit      the window's scale (default: the largest that fits)\n"
    "  DIRASSIST_EXIT_REPORT=FILE write drive, directory, mode and screen at the end\n"
    "  DIRASSIST_RECORD=FILE      record the session as a script\n"
    "  DIRASSIST_REPLAY_PAUSE=MS  pause before each input of a replay shown (500)\n"
    "  DIRASSIST_TITLE=off        leave the window's or terminal's title alone\n"
    "  COMSPEC                    the command interpreter (default C:\\COMMAND.COM)\n"
    "\n"
    "Colour file: qvcfig.cfg (else qvmcfig.cfg) in the start directory, else\n"
    "$XDG_CONFIG_HOME/dirassist/qvcfig.cfg (default ~/.config/dirassist/).\n"
    "More in dirassist(1).\n";

const char version_text[] =
    "dirassist " DIRASSIST_VERSION "\n"
    "Copyright (c) 2026-2027 The dirassist developers\n"
    "License: MIT <https://spdx.org/licenses/MIT.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Writes the help or the version and ends the run; a write that fails (a
// full device, a closed pipe) says so on standard error and ends with
// status 1.
[[noreturn]] void print_and_exit(const char* text) {
    std::fputs(text, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int err = errno;
        std::fprintf(stderr, "dirassist: write error: %s\n", std::strerror(err));
        std::_Exit(1);
    }
    std::exit(0);
}

[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "dirassist: %s\nTry 'dirassist --help' for more information.\n",
                 message.c_str());
    std::exit(2);
}

// What the options ask of the machine: each changes the settings read from
// the environment, which the machine boots with.
using SettingsChange = std::function<void(pc::Settings&)>;

// A file named on the command line, taken from the directory the command
// was given in.
std::string from_here(const std::string& file) {
    if (file[0] == '/') return file;
    char here[4096];
    return ::getcwd(here, sizeof here) ? std::string(here) + "/" + file : file;
}

// Reads the options before the machine boots: --help and --version end the
// run here; --script, --display and --record become the settings they stand for, and
// DIRECTORY becomes the current directory, so the run is the one that would
// have started there. A script named on the command line is taken from the
// directory the command was given in.
std::vector<SettingsChange> read_command_line(int argc, char** argv) {
    std::vector<SettingsChange> changes;
    static const option long_options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {"script", required_argument, nullptr, 's'},
        {"display", required_argument, nullptr, 'd'},
        {"record", required_argument, nullptr, 'r'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, argv, ":hVs:d:r:", long_options, nullptr);
        if (c == -1) break;
        switch (c) {
            case 'h': print_and_exit(usage_text);
            case 'V': print_and_exit(version_text);
            case 's': {
                if (!*optarg) usage_error("--script needs a file name");
                changes.push_back([file = from_here(optarg)](pc::Settings& s) { s.script = file; });
                break;
            }
            case 'r':
                if (!*optarg) usage_error("--record needs a file name");
                changes.push_back([file = from_here(optarg)](pc::Settings& s) { s.record = file; });
                break;
            case 'd':
                // Any case, as DIRASSIST_DISPLAY takes it.
                if (::strcasecmp(optarg, "window") != 0 && ::strcasecmp(optarg, "terminal") != 0)
                    usage_error(std::string("--display takes window or terminal, not '") + optarg + "'");
                changes.push_back([display = std::string(optarg)](pc::Settings& s) { s.display = display; });
                break;
            case ':':
                usage_error(std::string("option '") + argv[optind - 1] + "' needs an argument");
            default:
            {
                // A long option is named as it was typed, a short one by its letter.
                const char* typed = argv[optind - 1];
                if (optopt && std::strncmp(typed, "--", 2) == 0 && std::strchr(typed, '='))
                    usage_error("option '" + std::string(typed, std::strcspn(typed, "=")) +
                                "' takes no argument");
                std::string name = std::strncmp(typed, "--", 2) == 0 || !optopt
                                       ? std::string(typed, std::strcspn(typed, "="))
                                       : std::string("-") + static_cast<char>(optopt);
                usage_error("unknown option '" + name + "'");
            }
        }
    }
    if (argc - optind > 1) usage_error(std::string("one DIRECTORY only, not also '") + argv[optind + 1] + "'");
    if (optind < argc && ::chdir(argv[optind]) != 0)
        usage_error(std::string("cannot start in ") + argv[optind] + ": " + std::strerror(errno));
    return changes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<SettingsChange> changes = read_command_line(argc, argv);
    // The environment read in the directory the run starts in.
    pc::Settings settings = pc::settings_from_environment();
    for (const SettingsChange& change : changes) change(settings);
    pc::boot(std::move(settings));
    start_up();
    Step step = Step::loop_top;
    for (;;) {
        switch (step) {
            case Step::loop_top: step = loop_top(); break;
            case Step::field_reset: step = field_reset(); break;
            case Step::function_prompt: step = function_prompt(); break;
            case Step::dispatch: step = dispatch(); break;
            case Step::redispatch: step = redispatch(); break;
            case Step::list_selection: step = list_selection(); break;
            case Step::drive_prompt: step = drive_prompt(); break;
            case Step::directory_prompt: step = directory_prompt(); break;
            case Step::sub_directory_prompts: step = sub_directory_prompts(); break;
            case Step::level_step: step = level_step(); break;
            case Step::file_name_prompt: step = file_name_prompt(); break;
            case Step::function: step = function(); break;
            case Step::remove_directory: step = remove_directory(); break;
            case Step::erase_search: step = erase_search(); break;
            case Step::size_prompt: step = size_prompt(); break;
            case Step::confirmation: step = confirmation(); break;
            case Step::resize: step = resize(); break;
            case Step::file_directory: step = file_directory(); break;
            case Step::rename_to: step = rename_to(); break;
            case Step::shut_down: shut_down();
        }
    }
}
