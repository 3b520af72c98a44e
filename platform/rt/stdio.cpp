// SPDX-License-Identifier: MIT
// The program's standard output and error streams: the DOS console (handles
// 1 and 2), written through int 21h.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hooks.h"
#include "pc/dos.h"

namespace pc {

struct Stream {
    int handle;
};

namespace {
Stream g_out{1}, g_err{2};

int put(Stream* f, const char* s, std::size_t n) {
    if (!f) { c_errno = EC_BADF; return -1; }
    if (n == 0) return 0;
    return write(f->handle, s, static_cast<unsigned>(n)) == static_cast<int>(n) ? 0 : -1;
}

int vput(Stream* f, const char* fmt, va_list ap) {
    char small[256];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return -1;
    if (static_cast<std::size_t>(n) < sizeof small) return put(f, small, n) < 0 ? -1 : n;
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    return put(f, big.data(), n) < 0 ? -1 : n;
}
}  // namespace

Stream* const std_out = &g_out;
Stream* const std_err = &g_err;

void perror(const char* s) {
    if (s && *s) {
        fputs(s, std_err);
        fputs(": ", std_err);
    }
    fputs(strerror(c_errno), std_err);
    fputs("\n", std_err);
}

int fputs(const char* s, Stream* f) { return s ? put(f, s, std::strlen(s)) : -1; }

int fputc(int c, Stream* f) {
    char ch = static_cast<char>(c);
    return put(f, &ch, 1) < 0 ? -1 : static_cast<unsigned char>(ch);
}

int puts(const char* s) {
    if (fputs(s, std_out) < 0) return -1;
    return fputc('\n', std_out) < 0 ? -1 : 0;
}

int fprintf(Stream* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vput(f, fmt, ap);
    va_end(ap);
    return n;
}

int printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vput(std_out, fmt, ap);
    va_end(ap);
    return n;
}

// The streams write through at once; flushing leaves nothing behind but the
// host's own standard error, where the console keeps its copy.
int fflush(Stream*) {
    std::fflush(::stderr);
    return 0;
}

int flushall() {
    std::fflush(::stdout);
    std::fflush(::stderr);
    return 5;  // stdin, stdout, stderr, stdaux, stdprn
}

void exit(int code) {
    flushall();
    stop(code);
}

}  // namespace pc
