// SPDX-License-Identifier: MIT
#include "display/drag_client.h"

#include <X11/Xlib.h>

namespace testsupport {

bool drag_from_a_gone_window(const std::string& display, unsigned long window) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // An id of this client that names no window: the server refuses a
    // message sent to it.
    const ::Window gone = XAllocID(d);
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XClientMessageEvent m{};
        m.type = ClientMessage;
        m.display = d;
        m.window = window;
        m.message_type = XInternAtom(d, type, False);
        m.format = 32;
        m.data.l[0] = static_cast<long>(gone);
        m.data.l[1] = l1;
        m.data.l[2] = l2;
        m.data.l[3] = l3;
        m.data.l[4] = l4;
        return XSendEvent(d, window, False, NoEventMask, reinterpret_cast<XEvent*>(&m)) != 0;
    };
    const long uri_list = static_cast<long>(XInternAtom(d, "text/uri-list", False));
    const long copy = static_cast<long>(XInternAtom(d, "XdndActionCopy", False));
    bool sent = send("XdndEnter", 5L << 24, uri_list, 0, 0);              // version 5, one type
    sent = send("XdndPosition", 0, (100L << 16) | 100, CurrentTime, copy) && sent;  // at (100, 100)
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

}  // namespace testsupport
