// SPDX-License-Identifier: MIT
// CopySizeRebuild: the room the files of the file list take on a drive (0 the
// current one, 1 = A), counted in whole clusters of that drive: every size
// field of rows 0 to 298 is rounded up to a multiple of the cluster size and
// added. The files of the overflow row 299 count as the search rounded them,
// one by one (overflow_space), when it used the same cluster size; else the
// row's total is rounded as one number. The figure goes to
// *total and, right-justified to 9 characters (0 as blanks), to row 29,
// column 66 in tclr.
//
// When DOS cannot tell the drive's geometry, "can't get drive info" is
// reported through perror, a key is read, and the cluster size is assumed:
// 1024 bytes for drive numbers 0 to 2, 2048 for the others.
#include <cstring>

#include "dirassist.h"

namespace {
// A size field as a number; blanks (and zero bytes) alone read as 0. A
// field of stars holds a size that did not fit its 8 digits: it counts as
// 100,000,000, the least it can be, and *unknown is set.
uint32_t field_value(const char* field, bool* unknown) {
    uint64_t n = 0;
    for (int i = 0; i < SIZE_FIELD - 1; ++i) {
        const char c = field[i];
        if (c == '*') {
            *unknown = true;
            return 100000000u;
        }
        if (c >= '0' && c <= '9') n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}
bool blank_field(const char* field) {
    for (int i = 0; i < SIZE_FIELD - 1 && field[i] != 0; ++i)
        if (field[i] != ' ') return false;
    return true;
}
}  // namespace

void CopySizeRebuild(int16_t drive, uint32_t* total) {
    uint16_t cluster = 0;
    pc::diskfree_t df{};
    if (drive >= 0 && drive <= 26 && pc::_dos_getdiskfree(static_cast<unsigned>(drive), &df) == 0) {
        // Taken as 16 bits: a cluster of 64 KB or more is beyond this drive
        // model and comes out as 0 (or its low bits).
        cluster = static_cast<uint16_t>(df.sectors_per_cluster * df.bytes_per_sector);
    } else {
        pc::perror("can't get drive info");
        ReadKey();
        cluster = drive >= 0 && drive <= 2 ? 1024 : 2048;
    }

    uint64_t sum = 0;
    bool unknown = false;
    for (int r = 0; r < SHOW_ENTRIES; ++r) {
        if (r == SHOW_ENTRIES - 1 && overflow_cluster > 0 && overflow_cluster == cluster &&
            !blank_field(showsize[r])) {
            // The files of the overflow row, each rounded on its own as the
            // search counted them.
            if (overflow_space == UINT32_MAX) unknown = true;
            sum += overflow_space;
            continue;
        }
        const uint64_t n = field_value(showsize[r], &unknown);
        if (n == 0) continue;
        // A cluster size of 0 never enters the rounding: such a file counts
        // with its own size, the least room it can take.
        sum += cluster ? (n + cluster - 1) / cluster * cluster : n;
    }
    // Past 32 bits the total stays at the largest figure; a figure past the
    // 9 characters of the field, or one resting on a size that was not
    // known, shows as stars rather than as a wrong number.
    // A total resting on an unknown size is kept as the largest figure too,
    // so that the listing, which writes the total again, shows stars as well.
    const uint32_t figure =
        unknown || sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
    if (total) *total = figure;

    char text[16];
    if (unknown || sum > 999999999u) {
        std::memset(text, '*', 9);
        text[9] = 0;
    } else {
        pc::ultoa(figure, text, 10);
        BumpChar(text, 9, ' ');
    }
    pc::_settextposition(29, 66);
    WrtStrVarLen(text, tclr, page, 8);
}
