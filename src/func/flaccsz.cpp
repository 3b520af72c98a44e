// SPDX-License-Identifier: MIT
// FileAccumSize: adds the space file_size takes on the disk, rounded up to
// whole clusters of cluster_size, to the 32-bit total. A file of 0 bytes
// takes no cluster and adds nothing; a 1-byte file takes one whole cluster.
#include "dirassist.h"

void FileAccumSize(int32_t* total) {
    if (!total || file_size == 0) return;
    uint64_t rounded = file_size;
    // cluster_size is kept positive by the drive state; should a drive's
    // geometry be unreadable and 0 or less reach here anyway, the file
    // counts with its own size: the least room it can take, and no rounding
    // towards a cluster of nothing.
    if (cluster_size > 0) {
        const uint64_t cluster = static_cast<uint32_t>(cluster_size);
        rounded = (rounded + cluster - 1) / cluster * cluster;
    }
    // The total stays at the largest 32-bit figure rather than wrap around
    // to a small or negative one.
    const int64_t sum = static_cast<int64_t>(*total) + static_cast<int64_t>(rounded);
    *total = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}
