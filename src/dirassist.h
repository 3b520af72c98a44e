// SPDX-License-Identifier: MIT
// The program's shared header: the process-wide globals with their
// capacities, and the operations of the function library under func/.
//
// Everything here is plain data and plain functions. 16-bit words are
// int16_t/uint16_t, byte counts and sizes are 32-bit, the pixel scale
// factors are float: where a figure is cut, wraps or turns negative is part
// of what the program does, so each value keeps the width it is defined
// with. Text buffers are fixed-width fields (see strblank.cpp and its
// neighbours): blank padded, positions counted from 1, with room for a zero
// byte after the last position.
#pragma once
#include <cstdint>

#include "pc/pc.h"

// ---------------------------------------------------------------- capacities
constexpr int PATH_LEN = 50;        // characters of a path field
constexpr int PATH_BUF = 52;        // a path field, its terminator and one spare
constexpr int PATH_READ = PATH_LEN + 1;  // a path read into a path field, with its terminator
constexpr int CUR_DIR_READ = 50;    // the start directory read into cur_dir, with its terminator
constexpr int ENTRY_LEN = 51;       // a list entry: 50 characters and a terminator
constexpr int WORK_LEN = 128;       // characters of work_str
constexpr int WORK_BUF = 130;
constexpr int FILEPATH_ENTRIES = 192;  // directory list; the scan sorts the first 191
constexpr int FILEPATH_SORTED = 191;
constexpr int LEVEL_ENTRIES = 75;   // directories on one level of the scan
constexpr int SEP_DIR_ENTRIES = 6;  // sub-directory levels of a split path
constexpr int SHOW_ENTRIES = 300;   // the item array
constexpr int MENU_ENTRIES = 10;    // menu hit table, the last entry ends it
constexpr int VLINE_LEN = 130;
constexpr int PATTERN_BUF = 56;     // a 50-character path, "\*.*" and the terminator

// ---------------------------------------------------------------- start-up and menu
extern int16_t frow[MENU_ENTRIES];  // screen row of each menu line, 0 ends
extern int16_t fcol[MENU_ENTRIES];  // first column of each menu line
extern int16_t fend[MENU_ENTRIES];  // last column of each menu line
extern int16_t fcd[MENU_ENTRIES];   // code character a click on the line selects

extern uint16_t old_drive;          // drive current at start (1 = A)
extern char cur_dir[PATH_BUF];      // start directory, full form C:\WORK
extern int16_t cur_drv_no;          // drive whose tree is in filepath
extern uint16_t drive_no;           // drive accepted at the last drive prompt
extern char drv_path[8];            // "C:\*.*", root handed to the scan
extern char dos_dir[PATH_BUF];      // directory of the command interpreter
extern int16_t dir_change;          // 1: the directory list must be rebuilt
extern int16_t oldcursor;           // text-cursor shape found at start
extern int16_t newcursor;           // text-cursor shape while running
extern int16_t get_err;             // non-zero: the mode came from the colour file

// Colour roles (palette indices), set once at start-up.
extern int16_t border_clr, bclr, tclr, alt_tclr, htclr, hwin;
extern int16_t page;                // active display page of every text writer
extern int16_t lchr;                // length limit of writString, CurDirPrint's width
extern int16_t lchr_sv;
extern char blkchr;
extern int16_t mos_sup;             // 'Y': mouse support on
extern char mosyn[2];               // "Y" when a mouse driver answered

// ---------------------------------------------------------------- loop state and fields
extern char dos_func_code[2];       // function code character and terminator
extern char dos_func_code_sav[2];   // the real code while dos_func_code holds '9'
extern int16_t ilen;                // last input: 0 cancelled, else length / 1 chosen
extern int16_t l;                   // 1 when the accepted field was blank
extern int16_t ch;                  // last key code (character or scan code)
extern int16_t k;                   // out-value of the directory prompt
extern int16_t pgdn;                // key that ended the drive / directory prompt
extern int16_t func_eight;          // rename: 1 while the target directory is chosen
extern int16_t dir_switch;          // listing mode: 3 first page only
extern int16_t env_switch;
extern int16_t show_num;            // index of the last item on show / scan count
extern int16_t s;                   // level counter of the sub-directory prompts

extern char dr_spec[4];             // drive field "C:"
extern char search_dir[PATH_BUF];   // directory field
extern char sub_dir[PATH_BUF];      // sub-directory field
extern char searchfile[PATH_BUF];   // file-name field
extern char to_searchfile[PATH_BUF];
extern char fl_size[10];            // new-size field, 8 characters
extern char sep_dir[SEP_DIR_ENTRIES][ENTRY_LEN];
extern char exec_dir[PATH_BUF];
extern char dir_path[PATH_BUF];
extern char from_file_name[PATH_BUF];
extern char to_file_name[PATH_BUF];
extern char path_hold[PATH_BUF];
extern char inkey[PATH_BUF];
extern char work_str[WORK_BUF];     // working path of the prompts
extern char buffer[WORK_BUF];
extern int16_t fr_drive;
extern uint32_t from_copy_bytes;   // space of the listed files in whole clusters

// ---------------------------------------------------------------- screen
extern int32_t nc[16];              // colours read from the colour file
extern int16_t c_p, r_p, o_width;   // cell width, height, width per character
extern float c_p_factor, r_factor, r_p_factor;
extern int16_t x1_xy, y1_xy, x2_xy, y2_xy;  // rectangle of the last CalcXY
extern char vline[VLINE_LEN];
extern int16_t cl, rw;              // column and row of the item framed last

// ---------------------------------------------------------------- input
extern const char alpha_upper[27];
extern const char alpha_lower[27];
extern const char drive_letters[27];
// The field editor's work buffer (new_: new is a keyword).
extern char new_[ENTRY_LEN + 1];
extern int16_t m1, m2, m3, m4;      // mouse register block AX BX CX DX
extern pc::REGS inregs, outregs;

// ---------------------------------------------------------------- drives and scan
extern int32_t cluster_size;
extern int32_t dir_bytes;
extern int16_t env_page, env_down, env_page_num;
extern uint16_t new_drive;
extern char filepath[FILEPATH_ENTRIES][ENTRY_LEN];
extern char dir[LEVEL_ENTRIES][ENTRY_LEN];
extern char dir_sub[LEVEL_ENTRIES][ENTRY_LEN];
extern uint8_t* ptr;                // the disk transfer area
extern char* search_ptr;            // the pattern of the directory being listed
extern char search_pattern[PATTERN_BUF];
extern int16_t scan_dropped;        // directories the last scan had no room for
// The transfer area the scan gives DOS for its find records (as PSP:80h is
// on DOS), so it never writes through an address left by an earlier search.
constexpr int SCAN_DTA_LEN = 128;
extern uint8_t scan_dta[SCAN_DTA_LEN];

// ---------------------------------------------------------------- lists and files
constexpr int SIZE_FIELD = 9;       // 8 right-justified digits and a terminator
extern char showarr[SHOW_ENTRIES][ENTRY_LEN];
extern char showsize[SHOW_ENTRIES][SIZE_FIELD];
extern uint32_t file_size;          // size of the file being entered or resized
extern int16_t comp_HL_result;      // path collation: -1 before, 0 equal, 1 after
extern int16_t comp_result;         // StrComp: 0 equal, 1 different
extern const int16_t dec_upper[26];
extern const int16_t dec_lower[26];
extern const char dos_char[9];      // characters with a meaning in DOS paths
extern int16_t fh, fh1;             // file handles of the create and resize
extern int16_t show_num_save;       // show_num before the erase selection
// Matched files of the last search that got no row of the list: those past
// the 299 rows, and those whose full path is longer than a row.
extern int16_t files_unlisted;
// The space of the files past the 299 rows, each rounded up to whole
// clusters of overflow_cluster bytes on its own (0: no such files).
extern uint32_t overflow_space;
extern int32_t overflow_cluster;
// Marks of rows whose path leaves no room for the mark " ***" in the row
// (more than 46 characters): kept beside the list by the selection, read by
// RowMarked.
extern char long_mark[SHOW_ENTRIES];

// ---------------------------------------------------------------- operations
// Video mode and colour configuration
int16_t GetVideoMode();
int16_t SetBestColorGraphicsMode();
void SetFactors();
void SetColourRoles();
void ReStorePalette();

// Text cells, areas and boxes
void CalcXY(int16_t row, int16_t col, const char* text);
void SetArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void ClrArea(int16_t row, int16_t col, int16_t colour, int16_t count);
void ShowItem(int16_t row, int16_t col, const char* text, int16_t colour);

// Character output through the video BIOS
void writChar(int16_t c, int16_t colour, int16_t pg);
int16_t getMode(int16_t* columns);
int16_t getPage();
void getxy(int16_t* col, int16_t* row, int16_t pg);
void gotoxy(int16_t col, int16_t row, int16_t pg);
// The writers' common loop: offsets 0 to last, up to a zero byte, with the
// cursor advance.
void WrtRun(const char* text, int16_t colour, int16_t pg, int16_t last);
void WrtStrVarLen(const char* text, int16_t colour, int16_t pg, int16_t last);
void writString(const char* text, int16_t colour, int16_t pg);
void CurDirPrint(const char* text, int16_t row, int16_t col);

// Message line
void InpMes(int16_t row, int16_t col, const char* message);

// Keyboard
// Scan codes of the page keys, compared in the same code space as the
// characters (ReadKey): Q and I share them.
constexpr int16_t KEY_PGUP = 0x49;
constexpr int16_t KEY_PGDN = 0x51;
// A key's code: the character, or the scan code of an extended key.
int16_t ReadKey(bool* extended = nullptr);

// Fixed-width string fields
void StrBlank(char* field, int16_t first, int16_t last);
void StrBlankCheck(const char* field, int16_t n, int16_t* flag);
void StrCopy(char* dst, const char* src, int16_t first, int16_t last, int16_t at);
void StrTerm(char* field, int16_t n, int16_t* last);
void FindLength(const char* field, int16_t* last, int16_t n);
void UnTerm(char* field, int16_t n);
void ToUpCase(char* text);

// Field editor
void StrAll(char* work, char* field, int16_t mode, int16_t n, int16_t row, int16_t col,
            int16_t first, int16_t last, int16_t at, int16_t search, int16_t field_clr,
            int16_t cursor_clr, int16_t unused);

// Mouse
// The mouse is in use when a driver answered at start-up ("Y" in mosyn) and
// mouse support is on (mos_sup 'Y'); every Mouse* wrapper tests this first.
inline bool MouseInUse() {
    return (mosyn[0] == 'Y' || mosyn[0] == 'y') && mos_sup == 0x59;
}
void mouse(int16_t* ax, int16_t* bx, int16_t* cx, int16_t* dx);
void MouseInit();
void MouseCursorOn();
void MouseCursorOff();
void MouseGetStatus();
void MouseSetPos(int16_t row, int16_t col);
// Waits until no button is down; the register block keeps the last press.
void MouseRelease();
void MosFuncInput();
void MosDesFind(int16_t y, int16_t x);
// The text row and column under pointer position (y, x) in pixels.
void CellAt(int16_t y, int16_t x, int16_t* row, int16_t* col);

// Drive state
void SetDosEnv();
int16_t ChangeDrive(int16_t drive_num, const char* path);
void DriveSet(int16_t drive_num);
// The letter of a drive number (1 = A); fallback for one outside 1 to 26.
char DriveLetter(int drive, char fallback = 'C');
int16_t DriveNumber(char letter);  // 1 = A .. 26 = Z, 0 for any other byte
// The current directory of drive into field when it fits in cap bytes with
// its terminator; false (field unchanged) when it does not.
bool ReadCurDir(int drive, char* field, int16_t cap = PATH_READ);

// Directory tree scan
void SetDosPath(const char* root_pattern);
void ResetEnv(int16_t drive_num, int16_t row);
void SetDTA(int16_t dir_index);
void GetDTA(int16_t list_index, int16_t dir_index, int16_t sub_index);
void AddSlash(char* entry, int16_t width);
void UnSlash(char* entry, int16_t width);
int SortRet(const void* a, const void* b);

// Prompts
void InpDrive(char* field, int16_t msg_row, int16_t clear_col, int16_t clear_len,
              int16_t msg_col, int16_t field_row, int16_t field_col, const char* msg);
void InpDir(char* field, int16_t msg_row, int16_t clear_col, int16_t clear_len,
            int16_t msg_col, int16_t field_row, int16_t field_col, const char* msg,
            int16_t* result);
// Appends a backslash (unless path is empty) and part, then cuts trailing
// blanks. cap is the number of characters path may hold; a result that would
// not fit is refused: path stays as it was and the result is -1, else 0.
int16_t PathBuild(char* path, const char* part, int16_t cap = PATH_LEN);
void DriveDirSub(const char* path, char* drv, char* dirf, char* subf, int16_t dirlen,
                 int16_t sublen);
void InpFile(char* field, int16_t msg_row, int16_t clear_col, int16_t clear_len,
             int16_t msg_col, int16_t field_row, int16_t field_col, const char* msg);

// Paged item list
void EnvPage(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width);
// The first item of the page env_down asks for, into env_page_num.
void EnvStart(int16_t col2);
void EnvPrint(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width,
              int16_t start);
void EnvPrt(const char* item, int16_t row, int16_t col, int16_t width);
void ItemRowCol(int16_t* row, int16_t* col, int16_t move, int16_t first_row, int16_t last_row,
                int16_t col1, int16_t col2, int16_t width);
void AlphaPosition(int16_t letter, int16_t first_row, int16_t last_row, int16_t col1,
                   int16_t col2, int16_t width);

// Directory list and selection
void EnvShowBuild();
void ShowItemSelect(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2,
                    int16_t width, int16_t* page_start, int16_t* row, int16_t* col);

// File search
void FuncFile(const char* pattern);
void FileFind(const char* pattern, char* directory, int16_t row, int16_t col, int16_t* count);

// Ordered file list
void EnvArray(const char* directory, const char* name, int16_t width, int16_t* count);
void ArrInsert(const char* entry, int16_t width, int16_t* count);
void StrCompHL(const char* first, const char* second, int16_t from, int16_t to,
               int16_t second_from);
int16_t CharDec(char c, int16_t* result);
int16_t DosChk(char c, int16_t* result);
void FileShow(int16_t row);
void FileAccumSize(int32_t* total);
void BumpChar(char* text, int16_t width, char fill);

// Directory listing
void ShowDir();
void PathFile(const char* path, char* directory, char* name);

// File selection
void ShowCopySelect(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2,
                    int16_t width, int16_t* page_start, int16_t* row, int16_t* col);
void CopyDeMark();
// The mark the selection puts behind the path of a marked row.
constexpr char ROW_MARK[] = " ***";
constexpr int16_t ROW_MARK_LEN = 4;
// Length of a row's text without the blanks behind it.
int16_t RowLength(const char* row);
// Whether row r of the list on show is marked (its text ends in ROW_MARK,
// or long_mark holds its mark).
bool RowMarked(int r);
void FileActSize(const char* size_text, int32_t* result);
void StrComp(const char* first, const char* second, int16_t from, int16_t to,
             int16_t second_from, int16_t fold);

// Cluster space total
void CopySizeRebuild(int16_t drive, uint32_t* total);

// File removal
void RemoveFile();
void FilePage(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width);
void FilePrint(int16_t first_row, int16_t last_row, int16_t col1, int16_t col2, int16_t width,
               int16_t start);

// File creation
void FileCreate();

// Main screen
void Set_Dir_Screen();
