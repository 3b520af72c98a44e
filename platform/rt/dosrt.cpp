// SPDX-License-Identifier: MIT
// The run-time library's DOS services, each on top of int 21h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/errors.h"
#include "hooks.h"
#include "pc/dos.h"

namespace pc {

// Failures write these and successes do not clear them, so read them only after a call has
// reported an error.
int c_errno = 0;
int dos_errno = 0;

namespace {

// One int 21h call with DS:DX (and ES:DI) pointing at host memory.
struct Call {
    REGS r{};
    SREGS s{};
    Call(uint8_t ah) { r.h.ah = ah; }
    // A segment here is a host address, so the pointer goes in whole and the offset is 0. The cast
    // drops const because the same register also carries buffers that a call fills.
    void ds_dx(const void* p) { s.ds = const_cast<uint8_t*>(static_cast<const uint8_t*>(p)); r.x.dx = 0; }
    void es_di(const void* p) { s.es = const_cast<uint8_t*>(static_cast<const uint8_t*>(p)); r.x.di = 0; }
    // Issues the call; on failure records the error numbers and returns false.
    bool run() {
        REGS out;
        intdosx(&r, &out, &s);
        // The answer replaces the request in r, so callers take results from there; a second call
        // needs a fresh Call.
        r = out;
        if (!out.x.cflag) return true;
        set_error(out.x.ax);
        return false;
    }
    static void set_error(uint16_t dos_code) {
        dos_errno = dos_code;
        c_errno = dos::to_c_errno(static_cast<dos::Err>(dos_code));
    }
};

int fail(uint16_t dos_code) {
    Call::set_error(dos_code);
    return -1;
}

bool has_wildcard(const char* p) { return std::strpbrk(p, "*?") != nullptr; }

}  // namespace

const char* strerror(int n) { return dos::c_error_text(n); }

// ---- drives and directories ---------------------------------------------------

int _getdrive() {
    Call c(0x19);
    c.run();
    // DOS counts drives from 0, this interface from 1: AL = 2 is drive C:, returned as 3.
    return c.r.h.al + 1;
}

int _chdrive(int drive) {
    if (drive < 1 || drive > 26) { c_errno = EC_INVAL; return -1; }
    Call c(0x0E);
    c.r.h.dl = static_cast<uint8_t>(drive - 1);
    c.run();
    // Call 0Eh's own result is not looked at; asking for the current drive shows whether the
    // change took.
    if (_getdrive() != drive) { c_errno = EC_ACCES; dos_errno = 0x0F; return -1; }
    return 0;
}

void _dos_getdrive(unsigned* drive) {
    if (drive) *drive = static_cast<unsigned>(_getdrive());
}

void _dos_setdrive(unsigned drive, unsigned* numdrives) {
    Call c(0x0E);
    c.r.h.dl = static_cast<uint8_t>(drive - 1);
    c.run();
    if (numdrives) *numdrives = c.r.h.al;
}

char* _getdcwd(int drive, char* buf, int maxlen) {
    if (!buf || maxlen <= 0) { c_errno = EC_INVAL; return nullptr; }
    if (drive == 0) drive = _getdrive();
    uint8_t path[64] = {};
    Call c(0x47);
    c.r.h.dl = static_cast<uint8_t>(drive);
    c.s.ds = path;
    c.r.x.si = 0;
    if (!c.run()) return nullptr;
    std::size_t n = std::strlen(reinterpret_cast<char*>(path));
    // Three characters for drive, colon and backslash and one for the terminator: the path DOS (n
    // = 3) needs maxlen 7.
    if (n + 4 > static_cast<std::size_t>(maxlen)) { c_errno = EC_RANGE; return nullptr; }
    buf[0] = static_cast<char>('A' + drive - 1);
    buf[1] = ':';
    buf[2] = '\\';
    std::memcpy(buf + 3, path, n + 1);
    return buf;
}

char* getcwd(char* buf, int maxlen) { return _getdcwd(0, buf, maxlen); }

namespace {
int path_call(uint8_t ah, const char* path) {
    if (!path) return fail(0x03);
    Call c(ah);
    c.ds_dx(path);
    return c.run() ? 0 : -1;
}
}  // namespace

int chdir(const char* path) { return path_call(0x3B, path); }
int mkdir(const char* path) { return path_call(0x39, path); }
int rmdir(const char* path) { return path_call(0x3A, path); }
int unlink(const char* path) { return path_call(0x41, path); }
int remove(const char* path) { return unlink(path); }

int rename(const char* oldname, const char* newname) {
    if (!oldname || !newname) return fail(0x02);
    Call c(0x56);
    c.ds_dx(oldname);
    c.es_di(newname);
    return c.run() ? 0 : -1;
}

unsigned _dos_findfirst(const char* path, unsigned attrib, find_t* buf) {
    if (!path || !buf) { Call::set_error(0x03); return 0x03; }
    // Find-first writes its record to the disk transfer area, so that must point at buf before the
    // search. It still points there on return.
    Call dta(0x1A);
    dta.ds_dx(buf);
    dta.run();
    Call c(0x4E);
    c.ds_dx(path);
    c.r.x.cx = static_cast<uint16_t>(attrib);
    return c.run() ? 0 : c.r.x.ax;
}

unsigned _dos_findnext(find_t* buf) {
    if (!buf) { Call::set_error(0x12); return 0x12; }
    // Another search may have moved the transfer area since; DOS continues from the record found
    // there, so buf must be one that a find-first filled.
    Call dta(0x1A);
    dta.ds_dx(buf);
    dta.run();
    Call c(0x4F);
    return c.run() ? 0 : c.r.x.ax;
}

unsigned _dos_getfileattr(const char* path, unsigned* attrib) {
    if (!path) { Call::set_error(0x03); return 0x03; }
    Call c(0x43);
    c.r.h.al = 0;
    c.ds_dx(path);
    if (!c.run()) return c.r.x.ax;
    if (attrib) *attrib = c.r.x.cx;
    return 0;
}

unsigned _dos_getdiskfree(unsigned drive, diskfree_t* df) {
    Call c(0x36);
    c.r.h.dl = static_cast<uint8_t>(drive);
    c.run();
    // Call 36h signals an unknown drive through AX = FFFFh rather than the carry, so run()'s
    // answer is not used.
    if (c.r.x.ax == 0xFFFF) { Call::set_error(0x0F); return 0x0F; }
    if (df) {
        df->sectors_per_cluster = c.r.x.ax;
        df->avail_clusters = c.r.x.bx;
        df->bytes_per_sector = c.r.x.cx;
        df->total_clusters = c.r.x.dx;
    }
    return 0;
}

// ---- files --------------------------------------------------------------------

namespace {
unsigned handle_call(uint8_t ah, const char* path, unsigned cx_or_al, int* handle) {
    if (!path) { Call::set_error(0x03); return 0x03; }
    Call c(ah);
    c.ds_dx(path);
    if (ah == 0x3D) c.r.h.al = static_cast<uint8_t>(cx_or_al);
    else c.r.x.cx = static_cast<uint16_t>(cx_or_al);
    if (!c.run()) return c.r.x.ax;
    if (handle) *handle = c.r.x.ax;
    return 0;
}
}  // namespace

unsigned _dos_creat(const char* path, unsigned attrib, int* handle) {
    return handle_call(0x3C, path, attrib, handle);
}
unsigned _dos_creatnew(const char* path, unsigned attrib, int* handle) {
    return handle_call(0x5B, path, attrib, handle);
}
unsigned _dos_open(const char* path, unsigned mode, int* handle) {
    return handle_call(0x3D, path, mode, handle);
}

unsigned _dos_open_settings(const char* name, int* handle) {
    uint16_t h = 0;
    const uint16_t e = hooks::open_settings_file(name, &h);
    if (e != 0) { Call::set_error(e); return e; }
    if (handle) *handle = h;
    return 0;
}

unsigned _dos_close(int handle) {
    Call c(0x3E);
    c.r.x.bx = static_cast<uint16_t>(handle);
    return c.run() ? 0 : c.r.x.ax;
}

int close(int handle) { return _dos_close(handle) ? -1 : 0; }

// Tries the strict create first when asked for it, otherwise opens the file and creates it only if
// it is missing. Truncating and seeking to the end come last, on a handle that is already open.
int open(const char* path, int oflag, int pmode) {
    if (!path) return fail(0x03);
    if (has_wildcard(path)) return fail(0x02);
    int h = -1;
    unsigned access = oflag & 3;
    if (access == 3) return fail(0x0C);
    if ((oflag & OF_CREAT) && (oflag & OF_EXCL)) {
        unsigned attr = (pmode & PM_IWRITE) ? 0 : ATTR_RDONLY;
        return _dos_creatnew(path, attr, &h) ? -1 : h;
    }
    unsigned e = _dos_open(path, access, &h);
    // Only code 2, file not found, leads to creation. With any other error, such as 3 for a
    // missing path, the open fails.
    if (e == 0x02 && (oflag & OF_CREAT)) {
        unsigned attr = (pmode & PM_IWRITE) ? 0 : ATTR_RDONLY;
        // The handle of a created file is open for reading and writing.
        return _dos_creatnew(path, attr, &h) ? -1 : h;
    }
    if (e) return -1;
    if ((oflag & OF_TRUNC) && access != 0) {
        // Closing could replace the reason for the failure, so c_errno is carried across it.
        if (chsize(h, 0) < 0) { int keep = c_errno; close(h); c_errno = keep; return -1; }
    }
    // The end is sought once, here; write() does not seek again before each transfer.
    if (oflag & OF_APPEND) lseek(h, 0, 2);
    return h;
}

int creat(const char* path, int pmode) {
    int h = -1;
    unsigned attr = (pmode & PM_IWRITE) ? 0 : ATTR_RDONLY;
    return _dos_creat(path, attr, &h) ? -1 : h;
}

namespace {

// Read (3Fh) or write (40h) in pieces a 16-bit count can carry. Returns the
// bytes moved; -1 when the first piece failed. A short piece ends the run.
int transfer(uint8_t fn, int handle, const void* buf, unsigned count) {
    const auto* p = static_cast<const uint8_t*>(buf);
    unsigned done = 0;
    while (done < count) {
        // A count of 100000 goes as three pieces of 32768 and one of 1696. A count of 0 issues no
        // call at all.
        uint16_t chunk = static_cast<uint16_t>(std::min<unsigned>(count - done, 0x8000));
        Call c(fn);
        c.r.x.bx = static_cast<uint16_t>(handle);
        c.r.x.cx = chunk;
        c.ds_dx(p + done);
        // After an earlier piece succeeded, the bytes already moved are returned instead of -1;
        // the error numbers are set all the same.
        if (!c.run()) return done ? static_cast<int>(done) : -1;
        done += c.r.x.ax;
        if (c.r.x.ax < chunk) break;
    }
    return static_cast<int>(done);
}

}  // namespace

int read(int handle, void* buf, unsigned count) {
    return transfer(0x3F, handle, buf, count);
}

int write(int handle, const void* buf, unsigned count) {
    int done = transfer(0x40, handle, buf, count);
    if (done == 0 && count > 0) {  // nothing written: the disk is full
        c_errno = EC_NOSPC;
        dos_errno = 0x27;
        return -1;
    }
    return done;
}

long lseek(int handle, long offset, int origin) {
    if (offset < INT32_MIN || offset > INT32_MAX || origin < 0 || origin > 2) {
        c_errno = EC_INVAL;
        return -1;
    }
    Call c(0x42);
    c.r.h.al = static_cast<uint8_t>(origin);
    c.r.x.bx = static_cast<uint16_t>(handle);
    // The signed offset is split as its 32-bit pattern: -1 gives CX = FFFFh and DX = FFFFh.
    uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(offset));
    c.r.x.cx = static_cast<uint16_t>(u >> 16);
    c.r.x.dx = static_cast<uint16_t>(u & 0xFFFF);
    if (!c.run()) return -1;
    // Joined as unsigned, so with a 64-bit long DX = 8000h and AX = 0 is 2147483648, not a
    // negative number that callers would take for failure.
    return static_cast<long>((static_cast<uint32_t>(c.r.x.dx) << 16) | c.r.x.ax);
}

long filelength(int handle) {
    long pos = lseek(handle, 0, 1);
    if (pos < 0) return -1;
    // From position 3000000000 in a file of 4000000000 bytes, the way back is -1000000000 from the
    // end.
    long end = lseek(handle, 0, 2);
    // Positions above 2 GB do not fit the signed offset: go back from the end.
    if (pos <= INT32_MAX) lseek(handle, pos, 0);
    else lseek(handle, pos - end, 2);
    return end;
}

int chsize(int handle, long size) {
    if (size < 0 || size > 0xFFFFFFFFL) { c_errno = EC_INVAL; return -1; }
    long pos = lseek(handle, 0, 1);
    if (pos < 0) return -1;
    long end = lseek(handle, 0, 2);
    // Seek to the new length (from the start, or back from the end where it
    // does not fit a signed offset), then a write of no bytes sets it there.
    long r = size <= INT32_MAX ? lseek(handle, size, 0) : lseek(handle, size - end, 2);
    int rc = 0;
    if (r < 0) rc = -1;
    else {
        // Issued directly because transfer() makes no call for a count of 0, and this call is what
        // sets the length.
        Call c(0x40);
        c.r.x.bx = static_cast<uint16_t>(handle);
        c.r.x.cx = 0;
        c.s.ds = reinterpret_cast<uint8_t*>(&rc);
        if (!c.run()) rc = -1;
    }
    int keep = c_errno;
    // A position past the new end is pulled back to it: 500 in a file cut to 200 becomes 200.
    long back = std::min(pos, size);
    if (back <= INT32_MAX) lseek(handle, back, 0);
    if (rc < 0) c_errno = keep;
    return rc;
}

// ---- file status --------------------------------------------------------------

namespace {
// The time the local date and time in tm stand for, as mktime gives it for
// tm_isdst -1, but without mktime's reading of the time zone again at every
// call: localtime_r reads it once, as the DOS layer's stamps were made with
// it. The fields taken as UTC, less the zone's offset at the time that
// gives, until the offset holds.
std::time_t local_to_time(struct tm tm) {
    const std::time_t as_utc = timegm(&tm);
    if (as_utc == static_cast<std::time_t>(-1)) return as_utc;
    std::time_t t = as_utc;
    // With an offset of +3600 the first pass moves t back an hour and the second finds it
    // unchanged. The bound is for local times skipped when clocks go forward, where two offsets
    // can alternate without settling.
    for (int pass = 0; pass < 3; ++pass) {
        struct tm local;
        if (!localtime_r(&t, &local)) return static_cast<std::time_t>(-1);
        const std::time_t next = as_utc - local.tm_gmtoff;
        if (next == t) break;
        t = next;
    }
    return t;
}

std::time_t from_dos(uint16_t time, uint16_t date) {
    struct tm tm{};
    // DOS years count from 1980 and tm_year from 1900, hence the 80; seconds are stored in units
    // of two, so 29 means 58.
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    tm.tm_isdst = -1;
    // A day or month field of 0 is raised to the first, or timegm would slide the date into the
    // month or year before.
    if (tm.tm_mday == 0) tm.tm_mday = 1;
    if (tm.tm_mon < 0) tm.tm_mon = 0;
    return local_to_time(tm);
}

// The drive a path names before its colon: 1 for A, 0 when the colon
// follows something other than a letter, -1 when it names none.
int named_drive(const char* p) {
    if (!p[0] || p[1] != ':') return -1;
    const char c = static_cast<char>(p[0] >= 'a' && p[0] <= 'z' ? p[0] - 'a' + 'A' : p[0]);
    return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

bool is_root(const char* p) {
    if (p[0] && p[1] == ':') p += 2;
    if (*p == '\\' || *p == '/') ++p;
    return *p == 0;
}
}  // namespace

int stat(const char* path, struct stat* buf) {
    if (!path || !buf) return fail(0x02);
    if (has_wildcard(path) || !*path) return fail(0x02);
    std::memset(buf, 0, sizeof *buf);
    int drive = _getdrive();
    if (const int d = named_drive(path); d >= 0) drive = d;
    buf->st_dev = buf->st_rdev = static_cast<int16_t>(drive - 1);
    buf->st_nlink = 1;
    if (is_root(path)) {
        // A root directory has no entry to find: it is known when its drive is.
        char tmp[80];
        if (!_getdcwd(drive, tmp, sizeof tmp) && c_errno != EC_RANGE) return -1;
        buf->st_mode = ST_IFDIR | ST_IREAD | ST_IWRITE | ST_IEXEC;
        buf->st_mtime = buf->st_atime = buf->st_ctime = from_dos(0, (1 << 5) | 1);
        return 0;
    }
    // The entry through find-first, in a record of our own; the caller's DTA
    // is put back afterwards.
    Call get(0x2F);
    get.run();
    uint8_t* saved = get.s.es + get.r.x.bx;
    find_t f;
    unsigned e = _dos_findfirst(path, ATTR_HIDDEN | ATTR_SYSTEM | ATTR_SUBDIR, &f);
    Call put(0x1A);
    put.ds_dx(saved);
    put.run();
    if (e) { Call::set_error(static_cast<uint16_t>(e == 0x12 ? 0x02 : e)); return -1; }
    if (f.attrib & ATTR_SUBDIR) {
        buf->st_mode = ST_IFDIR | ST_IREAD | ST_IWRITE | ST_IEXEC;
    } else {
        buf->st_mode = ST_IFREG | ST_IREAD;
        if (!(f.attrib & ATTR_RDONLY)) buf->st_mode |= ST_IWRITE;
        const char* dot = std::strrchr(f.name, '.');
        if (dot && (!std::strcmp(dot, ".EXE") || !std::strcmp(dot, ".COM") || !std::strcmp(dot, ".BAT")))
            buf->st_mode |= ST_IEXEC;
        buf->st_size = f.size;
    }
    buf->st_mtime = buf->st_atime = buf->st_ctime = from_dos(f.wr_time, f.wr_date);
    return 0;
}

ctime_text ctime(const std::time_t* t) {
    static const char days[] = "SunMonTueWedThuFriSat";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    ctime_text r{};
    struct tm tm;
    // A null pointer, a failed conversion or a year outside 0 to 9999 gives an empty text.
    if (!t || !localtime_r(t, &tm) || tm.tm_year + 1900 > 9999 || tm.tm_year + 1900 < 0) return r;
    char tmp[64];
    // The names are packed three letters each: weekday 2 starts at offset 6, Tue.
    int n = std::snprintf(tmp, sizeof tmp, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days + 3 * tm.tm_wday,
                          months + 3 * tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                          tm.tm_year + 1900);
    // Exactly 25 characters plus the terminator fit the fixed layout; a year such as 999 prints 24
    // and leaves the text empty.
    if (n == 25) std::memcpy(r.text, tmp, 26);
    return r;
}

// ---- environment, command interpreter -----------------------------------------

const char* getenv(const char* name) {
    if (!name) return nullptr;
    // The upper-case copy serves only the COMSPEC test; other names are looked up in the host
    // environment exactly as given.
    std::string up(name);
    for (char& c : up) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (up == "COMSPEC") {
        const char* v = std::getenv("COMSPEC");
        return v ? v : "C:\\COMMAND.COM";
    }
    return std::getenv(name);
}

int system(const char* command) {
    // By the C convention a null command asks whether an interpreter exists, and 1 says yes.
    if (!command) return 1;
    std::string cmd(command);
    // Blanks around the command and line ends after it are cut first, so "  cls\n" becomes CLS
    // once folded to upper case.
    std::size_t a = cmd.find_first_not_of(" \t");
    std::size_t b = cmd.find_last_not_of(" \t\r\n");
    cmd = a == std::string::npos ? "" : cmd.substr(a, b - a + 1);
    for (char& c : cmd) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (cmd == "CLS") {
        hooks::console_clear();
        return 0;
    }
    if (cmd.empty()) return 0;
    // Nothing else is run: the interpreter reports the command as not found.
    c_errno = EC_NOENT;
    return -1;
}

}  // namespace pc
