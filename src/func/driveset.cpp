// SPDX-License-Identifier: MIT
// DriveSet: measures the cluster size of a drive from the DOS disk free space
// figures: sectors per cluster times bytes per sector, multiplied in 32 bits.
#include "dirassist.h"

void DriveSet(int16_t drive_num) {
    pc::diskfree_t df{};
    if (drive_num >= 0 && drive_num <= 26 &&
        pc::_dos_getdiskfree(static_cast<unsigned>(drive_num), &df) == 0) {
        const uint32_t bytes = static_cast<uint32_t>(df.sectors_per_cluster) * df.bytes_per_sector;
        if (bytes > 0 && bytes <= static_cast<uint32_t>(INT32_MAX)) {
            cluster_size = static_cast<int32_t>(bytes);
            return;
        }
    }
    // No usable figures (drive not ready, no such drive, or a zero or absurd
    // product). The size totals add cluster_size until a file size is reached,
    // so it must never be 0 or negative: keep the size measured before, or
    // take 512, one sector, when there is none.
    if (cluster_size <= 0) cluster_size = 512;
}
