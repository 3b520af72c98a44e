// Process-wide globals of the program (declared in dirassist.h).
#include "dirassist.h"

// Defines the storage through which the routines hand each other results, screen state and lists,
// mostly instead of return values. Variables without an initialiser start at zero. A result such
// as comp_result holds only until the next call that sets it, so callers read it at once.
int16_t frow[MENU_ENTRIES];
int16_t fcol[MENU_ENTRIES];
int16_t fend[MENU_ENTRIES];
int16_t fcd[MENU_ENTRIES];
uint16_t old_drive;
char cur_dir[PATH_BUF];
int16_t cur_drv_no;
uint16_t drive_no;
char drv_path[8];
char dos_dir[PATH_BUF];
int16_t dir_change;
int16_t oldcursor;
int16_t newcursor;
int16_t get_err;
int16_t border_clr, bclr, tclr, alt_tclr, htclr, hwin;
int16_t page;
int16_t lchr;
int16_t lchr_sv;
char blkchr;
int16_t mos_sup;
char mosyn[2];
char dos_func_code[2];
char dos_func_code_sav[2];
// Zero means cancelled. After StrAll accepts, it is the text length, so a blank field 12 wide
// gives 12, and only l = 1 tells that it was blank.
int16_t ilen;
int16_t l;
int16_t ch;
int16_t k;
int16_t pgdn;
int16_t func_eight;
int16_t dir_switch;
int16_t env_switch;
// Index of the last entry, not the count: 0 means one file. It can pass the end of showarr, so
// ShowDir caps its loop.
int16_t show_num;
int16_t s;
char dr_spec[4];
char search_dir[PATH_BUF];
char sub_dir[PATH_BUF];
char searchfile[PATH_BUF];
char to_searchfile[PATH_BUF];
char fl_size[10];
char sep_dir[SEP_DIR_ENTRIES][ENTRY_LEN];
char exec_dir[PATH_BUF];
char dir_path[PATH_BUF];
char from_file_name[PATH_BUF];
char to_file_name[PATH_BUF];
char path_hold[PATH_BUF];
char inkey[PATH_BUF];
char work_str[WORK_BUF];
char buffer[WORK_BUF];
int16_t fr_drive;
uint32_t from_copy_bytes;
int32_t nc[16];
int16_t c_p, r_p, o_width;
float c_p_factor, r_factor, r_p_factor;
int16_t x1_xy, y1_xy, x2_xy, y2_xy;
char vline[VLINE_LEN];
int16_t cl, rw;
// Paired by index with alpha_lower: ToUpCase finds 'c' at 2 and stores the 'C' at 2 here.
const char alpha_upper[27] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char alpha_lower[27] = "abcdefghijklmnopqrstuvwxyz";
const char drive_letters[27] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
char new_[ENTRY_LEN + 1];
int16_t m1, m2, m3, m4;
pc::REGS inregs, outregs;
int32_t cluster_size;
int32_t dir_bytes;
// env_page_num is the showarr index of the top row: with 22 and a list starting at row 17, row 20
// is entry 25.
int16_t env_page, env_down, env_page_num;
uint16_t new_drive;
char filepath[FILEPATH_ENTRIES][ENTRY_LEN];
char dir[LEVEL_ENTRIES][ENTRY_LEN];
char dir_sub[LEVEL_ENTRIES][ENTRY_LEN];
uint8_t* ptr;
char* search_ptr;
char search_pattern[PATTERN_BUF];
int16_t scan_dropped;
// ShowDir overwrites the paths with listing lines, so preparing the same rows twice would parse
// listing text as paths.
char showarr[SHOW_ENTRIES][ENTRY_LEN];
char showsize[SHOW_ENTRIES][SIZE_FIELD];
uint32_t file_size;
int16_t comp_HL_result;
int16_t comp_result;
const int16_t dec_upper[26] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                               'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};
const int16_t dec_lower[26] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
                               'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z'};
const char dos_char[9] = ":\\=;>*.?";
int16_t fh, fh1;
int16_t show_num_save;

// ---- additions: editor and mouse
// ---- additions: drive state and scan
uint8_t scan_dta[SCAN_DTA_LEN];
// ---- additions: prompts
// ---- additions: lists and listing
// ---- additions: file list and search
int16_t files_unlisted;
uint32_t overflow_space;
int32_t overflow_cluster;
// ---- additions: selection and removal
char long_mark[SHOW_ENTRIES];
