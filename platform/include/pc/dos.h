// SPDX-License-Identifier: MIT
// DOS and run-time library services: drives, directories, files, find
// first/next, the environment, the command interpreter, file status, the
// error report and the console streams. Everything goes through int 21h.
//
// Names follow the DOS C library; constants and the error number carry names
// of their own (EC_*, OF_*, ATTR_*, c_errno, std_out, std_err) so that nothing
// collides with the host's C library macros.
#pragma once
#include <sys/stat.h>  // the st_*time field macros, see struct stat below

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "pc/regs.h"

namespace pc {

// ---- errors -------------------------------------------------------------------
// C error numbers of the DOS C library.
inline constexpr int EC_NOENT = 2, EC_2BIG = 7, EC_NOEXEC = 8, EC_BADF = 9, EC_NOMEM = 12,
                     EC_ACCES = 13, EC_EXIST = 17, EC_XDEV = 18, EC_INVAL = 22, EC_MFILE = 24,
                     EC_NOSPC = 28, EC_DOM = 33, EC_RANGE = 34, EC_DEADLOCK = 36;
// The C error number of the last failed call, and the DOS error code behind it.
extern int c_errno;
extern int dos_errno;
// Writes `s`, a colon, a blank, the text of c_errno and a line break to the
// standard error stream ("No such file or directory", "Permission denied",
// ...). Without `s` (or with an empty one) only the text and the line break.
void perror(const char* s);
// The text perror uses for a C error number.
const char* strerror(int c_error);

// ---- attributes, records ------------------------------------------------------
inline constexpr unsigned ATTR_NORMAL = 0x00, ATTR_RDONLY = 0x01, ATTR_HIDDEN = 0x02,
                          ATTR_SYSTEM = 0x04, ATTR_VOLID = 0x08, ATTR_SUBDIR = 0x10,
                          ATTR_ARCH = 0x20;

#pragma pack(push, 1)
// The find-first/next record, laid out as the DTA: attribute at 15h, time at
// 16h, date at 18h, size at 1Ah, name at 1Eh.
struct find_t {
    char reserved[21];
    uint8_t attrib;
    uint16_t wr_time;  // hours << 11 | minutes << 5 | seconds / 2
    uint16_t wr_date;  // (year - 1980) << 9 | month << 5 | day
    uint32_t size;
    char name[13];
};
#pragma pack(pop)
static_assert(sizeof(find_t) == 43);

struct diskfree_t {
    uint16_t total_clusters;
    uint16_t avail_clusters;
    uint16_t sectors_per_cluster;
    uint16_t bytes_per_sector;
};

// ---- drives and directories ---------------------------------------------------
// Drive numbers: 1 = A. Results: 0 success, -1 failure (c_errno set), unless
// a function says it returns the DOS error code.
int _getdrive();
int _chdrive(int drive);  // 0 when the drive became current
void _dos_getdrive(unsigned* drive);
void _dos_setdrive(unsigned drive, unsigned* numdrives);
// "X:\PATH" of a drive (0 = current) into buf; nullptr (c_errno EC_RANGE) when
// it does not fit maxlen bytes with its terminator: the text is never cut.
char* _getdcwd(int drive, char* buf, int maxlen);
char* getcwd(char* buf, int maxlen);
int chdir(const char* path);
int mkdir(const char* path);
int rmdir(const char* path);

// These return the DOS error code (0 success).
unsigned _dos_findfirst(const char* path, unsigned attrib, find_t* buf);
unsigned _dos_findnext(find_t* buf);
unsigned _dos_getfileattr(const char* path, unsigned* attrib);
unsigned _dos_getdiskfree(unsigned drive, diskfree_t* df);  // 0 = current drive

// ---- the directory list and the host --------------------------------------------
// Not DOS services: the host's side of a directory list. _dos_watchdirs
// watches the directories of a list (`count` DOS paths such as "C:\" and
// "C:\WORK"), replacing the watch of the list before. _dos_dirschanged is 1
// once a directory was made, removed or renamed in a watched directory on
// the host (or by the program itself), or a watched directory went, since
// the watch was set or since it last returned 1; otherwise 0. It never waits.
void _dos_watchdirs(const char* const* paths, int count);
int _dos_dirschanged();

// ---- files --------------------------------------------------------------------
inline constexpr int OF_RDONLY = 0x0000, OF_WRONLY = 0x0001, OF_RDWR = 0x0002,
                     OF_APPEND = 0x0008, OF_CREAT = 0x0100, OF_TRUNC = 0x0200,
                     OF_EXCL = 0x0400, OF_TEXT = 0x4000, OF_BINARY = 0x8000;
inline constexpr int PM_IREAD = 0000400, PM_IWRITE = 0000200;
// Files are always binary: OF_TEXT does no line-end translation.
int open(const char* path, int oflag, int pmode = PM_IREAD | PM_IWRITE);
int creat(const char* path, int pmode);
unsigned _dos_creat(const char* path, unsigned attrib, int* handle);
unsigned _dos_creatnew(const char* path, unsigned attrib, int* handle);
unsigned _dos_open(const char* path, unsigned mode, int* handle);
unsigned _dos_close(int handle);
// Opens NAME read-only from the program's settings directory of the user
// ($XDG_CONFIG_HOME/dirassist, by default ~/.config/dirassist), which lies
// outside the drives; closed with _dos_close. 0, or the DOS error.
unsigned _dos_open_settings(const char* name, int* handle);
int read(int handle, void* buf, unsigned count);
int write(int handle, const void* buf, unsigned count);
int close(int handle);
long lseek(int handle, long offset, int origin);  // origin 0 start, 1 current, 2 end
long filelength(int handle);
int chsize(int handle, long size);  // longer appends zero bytes, shorter cuts
int unlink(const char* path);
int remove(const char* path);
int rename(const char* oldname, const char* newname);  // also moves within one drive

// ---- file status --------------------------------------------------------------
inline constexpr unsigned ST_IFDIR = 0040000, ST_IFREG = 0100000, ST_IREAD = 0000400,
                          ST_IWRITE = 0000200, ST_IEXEC = 0000100;
struct stat {
    int16_t st_dev;  // drive, 0 = A
    uint16_t st_ino;
    uint16_t st_mode;
    int16_t st_nlink;
    int16_t st_uid;
    int16_t st_gid;
    int16_t st_rdev;
    uint32_t st_size;
    // The host's <sys/stat.h> makes st_atime, st_mtime and st_ctime macros
    // for st_atim.tv_sec and so on; these members keep both spellings valid.
#ifdef st_mtime
    struct { std::time_t tv_sec; } st_atim, st_mtim, st_ctim;
#else
    std::time_t st_atime, st_mtime, st_ctime;
#endif
};
// Status of a file or directory; the times are the time of the last write.
int stat(const char* path, struct stat* buf);

// The 24-character ctime text, a line break and the terminator.
struct ctime_text {
    char text[26];
    const char* c_str() const { return text; }
};
ctime_text ctime(const std::time_t* t);  // local time

// ---- environment, command interpreter, process --------------------------------
// "COMSPEC" is the host's when set there, else C:\COMMAND.COM. Other names
// come from the host environment. nullptr when not set.
const char* getenv(const char* name);
// Knows "CLS" (clears the screen); runs nothing on the host. With nullptr:
// non-zero (an interpreter is there).
int system(const char* command);

// ---- console streams ----------------------------------------------------------
struct Stream;
extern Stream* const std_out;
extern Stream* const std_err;
int fputs(const char* s, Stream* f);
int fputc(int c, Stream* f);
int puts(const char* s);
int fprintf(Stream* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int fflush(Stream* f);
int flushall();
// Flushes all streams and ends the process.
[[noreturn]] void exit(int code);

// A note for whoever runs the program, written as "dirassist: <text>" and a
// line break to the host's standard error only: never through the DOS
// console, so the screen stays as it is and nothing waits.
void host_note(const char* text);

// The host volume (the top directory of its file system) of a file that a
// delete since the previous call left in place because no trash would take
// it, or an empty text when there was none.
std::string trash_refusal();

}  // namespace pc
