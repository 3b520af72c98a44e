// SPDX-License-Identifier: MIT
// FileActSize: the space one file takes in whole clusters of cluster_size,
// at least one cluster, from its size text (right-justified digits; blanks
// alone read as 0). Starting from 0, a cluster is added once and then again
// while the sum is below the size, so a zero-byte file counts one cluster
// here, unlike the search's total.
#include "dirassist.h"

void FileActSize(const char* size_text, int32_t* result) {
    if (!result) return;
    // The digits of an 8-character size field. A field of stars holds a size
    // that did not fit its digits: it counts as 100,000,000, the least it
    // can be.
    int64_t n = 0;
    int i = 0;
    while (i < SIZE_FIELD - 1 && size_text[i] == ' ') ++i;
    if (i < SIZE_FIELD - 1 && size_text[i] == '*') {
        n = 100000000;
    } else {
        for (; i < SIZE_FIELD - 1 && size_text[i] >= '0' && size_text[i] <= '9'; ++i)
            n = n * 10 + (size_text[i] - '0');
    }

    // The repeated addition, done as one division. A cluster size of 0 or
    // less (a drive whose geometry could not be read) would never reach the
    // size: the file then counts with its own size.
    if (cluster_size <= 0) {
        *result = static_cast<int32_t>(n);
        return;
    }
    const int64_t cluster = cluster_size;
    int64_t sum = n <= cluster ? cluster : (n + cluster - 1) / cluster * cluster;
    if (sum > INT32_MAX) sum = INT32_MAX;
    *result = static_cast<int32_t>(sum);
}
