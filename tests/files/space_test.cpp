// SPDX-License-Identifier: MIT
// The cluster space total: the size fields of the file list rounded to whole
// clusters of a drive, the figure on row 29, and the assumed cluster size
// after a drive whose figures DOS cannot give.
#include <gtest/gtest.h>

#include <string>

#include "files/files.h"
#include "support/capture.h"

namespace {

using filetest::empty_list;
using progtest::Session;

uint32_t dos_cluster(unsigned drive) {
    pc::diskfree_t df{};
    EXPECT_EQ(pc::_dos_getdiskfree(drive, &df), 0u);
    return static_cast<uint32_t>(df.sectors_per_cluster) * df.bytes_per_sector;
}

void set_size(int row, const char* text) { std::snprintf(showsize[row], SIZE_FIELD, "%8s", text); }

// Something on the figure's cells first, so that blanks are seen written.
void scribble() {
    pc::_settextposition(29, 66);
    WrtStrVarLen("#########", htclr, page, 8);
}

class Space : public ::testing::Test {
protected:
    void SetUp() override { empty_list(); }
    Session s;
};

TEST_F(Space, AnEmptyListTakesNothing) {
    scribble();
    uint32_t total = 77;
    CopySizeRebuild(3, &total);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(Session::text(29, 66, 9), std::string(9, ' '));
    EXPECT_TRUE(s.feed().drained());
}

TEST_F(Space, RoundsEveryFieldAndTheOverflowTotalAsOneNumber) {
    const uint32_t c = dos_cluster(3);
    ASSERT_GT(c, 1u);
    set_size(0, "1");
    set_size(1, std::to_string(c).c_str());
    set_size(2, std::to_string(c + 1).c_str());
    // row 3 blank: a zero-byte file
    set_size(150, "10");
    // Two files past the 299th, of 1 byte each: one number, one cluster.
    set_size(299, "2");
    uint32_t total = 0;
    CopySizeRebuild(3, &total);
    const uint32_t want = c + c + 2 * c + c + c;
    EXPECT_EQ(total, want);
    char text[16];
    std::snprintf(text, sizeof text, "%9u", want);
    EXPECT_EQ(Session::text(29, 66, 9), text);
    EXPECT_TRUE(filetest::cell_has_colour(29, 74, tclr));
    // Drive 0 is the current drive, C:.
    uint32_t current = 0;
    CopySizeRebuild(0, &current);
    EXPECT_EQ(current, want);
}

TEST_F(Space, AnUnreadableDriveIsReportedAndGetsTheAssumedCluster) {
    // B: (2) and E: (5) are not mapped: 1024 and 2048 bytes are assumed.
    set_size(0, "1");
    set_size(1, "1025");
    struct Case {
        int16_t drive;
        uint32_t want;
    };
    for (const Case& c : {Case{2, 1024 + 2048}, Case{5, 2048 + 2048}}) {
        SCOPED_TRACE(c.drive);
        // An extended key: both its codes are read, nothing is left over.
        s.then(progtest::key(progtest::keys::F1)).then(progtest::type("x"));
        support::capture_stderr();
        uint32_t total = 0;
        CopySizeRebuild(c.drive, &total);
        const std::string err = support::captured_stderr();
        EXPECT_EQ(total, c.want);
        EXPECT_NE(err.find("can't get drive info: "), std::string::npos) << err;
        EXPECT_EQ(s.feed().waits(), c.drive == 2 ? 1 : 3);
        EXPECT_EQ(pc::getch(), 'x');
    }
    // The bigger cluster gives the bigger figure for the same list.
    EXPECT_EQ(Session::text(29, 66, 9), "     4096");
}

TEST_F(Space, FiguresThatDoNotFitShowAsStars) {
    // Eleven sizes of 99,999,999 bytes pass the 9 characters of the figure.
    for (int r = 0; r < 11; ++r) set_size(r, "99999999");
    uint32_t total = 0;
    CopySizeRebuild(3, &total);
    EXPECT_GT(total, 999999999u);
    EXPECT_EQ(Session::text(29, 66, 9), "*********");

    // A size that did not fit its own field counts at least 100,000,000,
    // and the figure resting on it is not shown as a number.
    empty_list();
    std::snprintf(showsize[0], SIZE_FIELD, "********");
    CopySizeRebuild(3, &total);
    EXPECT_GE(total, 100000000u);
    EXPECT_EQ(Session::text(29, 66, 9), "*********");
}

}  // namespace
