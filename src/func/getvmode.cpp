// SPDX-License-Identifier: MIT
// GetVideoMode: reads the colour configuration file ("qvcfig.cfg", else
// "qvmcfig.cfg") from the current directory, else "qvcfig.cfg" from the
// user's settings directory (~/.config/dirassist), sets the video mode it names
// and remaps the 16 palette entries to its colours. Returns what setting the
// mode returned (0 when refused), or 0 when there is no file. A file that
// cannot be read whole ends the program with status 1.
//
// The file is 512 bytes of text at fixed positions: the mode in positions
// 13-14 and the colour of palette index k in positions 15 + 8k to 22 + 8k,
// each converted as the decimal run-time conversions do.
#include "dirassist.h"

int16_t GetVideoMode() {
    int handle = -1;
    if (pc::_dos_open("qvcfig.cfg", pc::OF_RDONLY, &handle) != 0 &&
        pc::_dos_open("qvmcfig.cfg", pc::OF_RDONLY, &handle) != 0 &&
        pc::_dos_open_settings("qvcfig.cfg", &handle) != 0)
        return 0;

    char block[513];
    // The error shown is the read's own: a failed open of the first name
    // must not stand for it. A read that comes short has none ("Error 0").
    pc::c_errno = 0;
    const int got = pc::read(handle, block, 512);
    const int read_error = pc::c_errno;
    pc::_dos_close(handle);
    if (got < 512) {
        pc::c_errno = read_error;
        pc::perror("Read Error qvcfig.cfg");
        pc::exit(1);
    }
    block[512] = 0;

    char number[10];
    for (int16_t k = 0; k < 16; ++k) {
        StrCopy(number, block, static_cast<int16_t>(15 + 8 * k), static_cast<int16_t>(22 + 8 * k), 1);
        nc[k] = pc::atol(number);
    }
    StrCopy(number, block, 13, 14, 1);
    const int16_t result = pc::_setvideomode(pc::atoi(number));
    // The palette is remapped whatever the mode call said.
    for (int16_t index = 0; index < 16; ++index) pc::_remappalette(index, nc[index]);
    return result;
}
