// SPDX-License-Identifier: MIT
#include "display/x11_errors.h"

#include <X11/Xlib.h>

#include <cstdio>

#include "library.h"
#include "pc/dos.h"

namespace pc::display {
namespace {

#define DIRASSIST_X11_FUNCTIONS(X) \
    X(XSetErrorHandler) \
    X(XGetErrorText)

// The same library SDL's X11 driver loads (the first to load it keeps it).
PC_LIBRARY_TABLE(X11Functions, x11, "Xlib", "libX11.so.6", DIRASSIST_X11_FUNCTIONS)

// The first error of a run is told on the host's error stream, the others
// pass silently; the window goes on.
int pass_over(Display* display, XErrorEvent* e) {
    static bool told = false;
    if (told) return 0;
    told = true;
    char what[96] = "";
    x11().XGetErrorText(display, e->error_code, what, sizeof what);
    char note[192];
    std::snprintf(note, sizeof note,
                  "the X server refused a request of the window (%s, request %d); the window goes on", what,
                  static_cast<int>(e->request_code));
    host_note(note);
    return 0;
}

}  // namespace

void pass_over_x_errors() {
    if (x11().loaded) x11().XSetErrorHandler(pass_over);
}

}  // namespace pc::display
