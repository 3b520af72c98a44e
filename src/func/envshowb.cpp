// SPDX-License-Identifier: MIT
// EnvShowBuild: copies the directory list (filepath) into the item array,
// each path zero-terminated after its last character and blank-filled
// behind; show_num becomes the index of the last path.
#include <cstring>

#include "dirassist.h"

void EnvShowBuild() {
    for (int i = 0; i < SHOW_ENTRIES; ++i) StrBlank(showarr[i], 1, PATH_LEN);
    int16_t n = 0;
    // Only entries with a drive colon are paths; the "{" sentinels behind the
    // last path and the never-written last entry are passed over. The list
    // has fewer entries than the item array, so every path finds a row.
    for (int i = 0; i < FILEPATH_ENTRIES && n < SHOW_ENTRIES; ++i) {
        if (filepath[i][1] != ':') continue;
        std::memcpy(showarr[n], filepath[i], PATH_LEN);
        showarr[n][PATH_LEN] = 0;
        int16_t last = 0;
        StrTerm(showarr[n], PATH_LEN, &last);
        ++n;
    }
    show_num = static_cast<int16_t>(n - 1);
}
