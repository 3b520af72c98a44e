// DOS Directory Assistance: the program shell. Start-up, the function-code
// loop with its two re-entry points (loop top and field reset), the chain of
// location prompts every function starts with, and the way out.
//
// The loop is a small state machine: each step returns the step that comes
// next, so the re-entry points the functions come back to are plain values.
#include <cstring>

#include "dirassist.h"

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
    drv_path[0] = drive_letters[(drive >= 1 && drive <= 26) ? drive - 1 : 2];
    std::strcpy(drv_path + 1, ":\\*.*");
}

// Reads the current directory of drive into buf (at most 50 bytes); buf
// keeps its old text when DOS cannot tell it.
void read_cwd(int drive, char* buf) {
    char got[PATH_BUF];
    if (pc::_getdcwd(drive, got, PATH_LEN) != nullptr) std::strcpy(buf, got);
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
    read_cwd(drive_no, path_hold);
    show_directory(path_hold);
}

// Writes the first `cells` characters of a field at (row, col), fewer when
// it ends first; in the background colour this erases the field.
void put_field(const char* field, int16_t row, int16_t col, int16_t colour, int16_t cells) {
    pc::_settextposition(row, col);
    WrtRun(field, colour, page, static_cast<int16_t>(cells - 1));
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

// Scans the directory tree of `drive` into the directory list, with the
// notice on the status line, and goes back to the start drive and directory.
void rescan(int drive) {
    set_drv_path(drive);
    ResetEnv(static_cast<int16_t>(drive - 1), 29);
    SetDosPath(drv_path);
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

    const char* letter = std::strchr(drive_letters, cur_dir[0]);
    set_drv_path(letter && *letter ? static_cast<int>(letter - drive_letters) + 1 : old_drive);

    ResetEnv(static_cast<int16_t>(old_drive - 1), 29);
    SetDosPath(drv_path);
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

    border_clr = 7;
    bclr = 0;
    tclr = 14;
    alt_tclr = 10;
    htclr = 15;
    hwin = 11;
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

Step loop_top() {
    if (dir_change == 1 && drive_no == static_cast<uint16_t>(cur_drv_no)) {
        ClrArea(29, 4, bclr, 74);
        rescan(drive_no);
        ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
        SetDosEnv();
        ClrArea(29, 19, bclr, 45);
        StrBlank(search_dir, 1, PATH_LEN);
        dir_change = 0;
    }
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    read_cwd(old_drive, cur_dir);
    show_directory(cur_dir);
    return Step::field_reset;
}

Step field_reset() {
    ChangeDrive(static_cast<int16_t>(old_drive), cur_dir);
    clear_lower_window();
    read_cwd(old_drive, path_hold);
    show_directory(path_hold);
    ClrArea(29, 4, bclr, 76);
    clear_message_lines();
    ClrArea(15, 75, bclr, 4);
    env_switch = 1;

    dos_func_code[0] = ' ';
    dos_func_code[1] = 0;
    put_field(dos_func_code, 3, 77, bclr, 1);

    dr_spec[0] = drive_letters[(cur_drv_no >= 1 && cur_drv_no <= 26) ? cur_drv_no - 1 : 2];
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
    dir_change = 0;
    return Step::redispatch;
}

Step redispatch() {
    return dos_func_code[0] <= '1' ? Step::drive_prompt : Step::list_selection;
}

// The pick from the directory list that codes 2 to 8 start with, and the
// functions of those codes, come with the lists and files; until then these
// codes go back to the field reset.
Step list_selection() { return Step::field_reset; }
Step function() { return Step::field_reset; }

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
    if (!(pgdn == 0x51 && code != '0')) {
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
    put_field(exec_dir, 7, 30, tclr, PATH_LEN);
    DriveDirSub(dir_path, dr_spec, search_dir, sub_dir, PATH_LEN, PATH_LEN);
    trim_work_str();
    show_drive_directory();
    const char code = dos_func_code[0];
    if (code == '4') return Step::function;
    if (code == '1') return Step::loop_top;
    return Step::file_name_prompt;
}

Step level_step() {
    if (s >= SEP_DIR_ENTRIES) s = SEP_DIR_ENTRIES - 1;
    put_field(sub_dir, 7, 30, bclr, 28);
    StrCopy(sub_dir, sep_dir[s], 1, PATH_LEN, 1);
    put_field(sub_dir, 7, 30, tclr, 28);

    if (pgdn != 0x51) {
        InpDir(sub_dir, 12, 13, 49, 0, 7, 30, "Enter Sub Directory or ESC", &k);
        clear_message_lines();
        if (cancelled()) {
            StrBlank(sub_dir, 1, PATH_LEN);
            put_field(sub_dir, 7, 30, bclr, 28);
            StrCopy(work_str, dr_spec, 1, 2, 1);
            StrCopy(dir_path, dr_spec, 1, 2, 1);
            DriveDirSub(dir_path, dr_spec, search_dir, sub_dir, PATH_LEN, PATH_LEN);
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
    put_field(sub_dir, 7, 30, bclr, 28);
    ++s;
    if (s >= SEP_DIR_ENTRIES || field_blank(sep_dir[s], PATH_LEN)) return levels_done();
    return Step::level_step;
}

Step file_name_prompt() {
    put_field(searchfile, 9, 30, bclr, 28);
    show_num = 0;
    env_switch = 0;
    if (pgdn != 0x51) {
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
    // name; a full name longer than the 50-character name fields is refused
    // and the name asked for again.
    char name[PATH_BUF];
    std::memcpy(name, searchfile, PATH_LEN);
    name[PATH_LEN] = 0;
    int16_t last = 0;
    StrTerm(name, PATH_LEN, &last);
    std::strcpy(work_str, dir_path);
    std::size_t len = std::strlen(work_str);
    if (len > 0 && work_str[len - 1] == '\\') work_str[--len] = 0;
    if (len + 1 + std::strlen(name) > PATH_LEN) {
        StrBlank(searchfile, 1, PATH_LEN);
        put_field(searchfile, 9, 30, bclr, 28);
        pgdn = 0;
        return Step::file_name_prompt;
    }
    std::strcat(work_str, "\\");
    std::strcat(work_str, name);
    std::strcpy(from_file_name, work_str);
    pgdn = 0;

    if (dos_func_code[0] == '8' && func_eight == 0) {
        func_eight = 1;
        return Step::list_selection;
    }
    return Step::function;
}

}  // namespace

int main() {
    pc::boot();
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
            case Step::shut_down: shut_down();
        }
    }
}
