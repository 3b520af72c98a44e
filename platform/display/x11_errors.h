// SPDX-License-Identifier: MIT
// The window under X: errors the server sends back for a request are noted
// and passed over instead of ending the program.
#pragma once

namespace pc::display {

// Installs the handler (once the video driver is X11, which has loaded
// Xlib). Xlib's own handler ends the process at the first error; one can
// come from nothing the program did wrong: a reply to a drag or a clipboard
// request sent to a window of another client that has gone meanwhile.
void pass_over_x_errors();

}  // namespace pc::display
