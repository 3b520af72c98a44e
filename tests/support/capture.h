// SPDX-License-Identifier: MIT
// What the process writes to its standard error (the descriptor, so C
// stdio, iostreams and the program's host notes alike) between
// capture_stderr() and captured_stderr(). One capture at a time.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

namespace support {

namespace detail {
struct StderrCapture {
    int saved = -1;        // the real standard error while capturing
    std::FILE* store = nullptr;
};
inline StderrCapture& stderr_capture() {
    static StderrCapture c;
    return c;
}
}  // namespace detail

inline void capture_stderr() {
    auto& c = detail::stderr_capture();
    if (c.store) return;
    std::fflush(stderr);
    c.store = std::tmpfile();
    if (!c.store) return;
    c.saved = ::dup(2);
    ::dup2(::fileno(c.store), 2);
}

// Ends the capture and gives what was written.
inline std::string captured_stderr() {
    auto& c = detail::stderr_capture();
    if (!c.store) return "";
    std::fflush(stderr);
    ::dup2(c.saved, 2);
    ::close(c.saved);
    c.saved = -1;
    std::string text;
    std::rewind(c.store);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, c.store)) > 0;) text.append(buf, n);
    std::fclose(c.store);
    c.store = nullptr;
    return text;
}

}  // namespace support
