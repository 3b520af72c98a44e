// SPDX-License-Identifier: MIT
// The window under X: errors the server sends back for a request are noted
// and passed over instead of ending the program.
#pragma once

namespace pc::display {

// Installs the handler (before SDL's X11 driver starts, so that the
// driver's own handler passes errors on to it). Xlib's own handler ends the
// process at the first error; one can come from nothing the program did
// wrong: a reply to a drag or a clipboard request sent to a window of
// another client that has gone meanwhile, or SDL's wake-up message to its
// window as the window closes.
void pass_over_x_errors();

}  // namespace pc::display
