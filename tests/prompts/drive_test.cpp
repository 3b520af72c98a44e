// SPDX-License-Identifier: MIT
// The drive prompt: letters, the colon, drives DOS refuses ("*:"), the disk
// probe with its diskette requests, and ESC, with real key codes and the
// screen read back.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "prompts/prompts.h"

namespace {

using progtest::after_look;
using progtest::click_cell;
using progtest::Input;
using progtest::key;
using progtest::Session;
using progtest::type;
namespace keys = progtest::keys;

// The text is 36 characters long, and the tests find it at columns 23 to 58 of row 12, centred on
// an 80-column line with 22 blanks on either side.
const char kMsg[] = "Enter Drive, Such As C:, PGDN or ESC";
constexpr int kRow = 5, kCol = 30;

// The result comes back through globals such as dr_spec, drive_no, ilen and work_str. The call
// returns only when the prompt ends, so a test has to queue its keys and looks on the session
// first.
void run_prompt() { InpDrive(dr_spec, 12, 13, 49, 0, kRow, kCol, kMsg); }

// Reads the screen as it stands at the call, so it is of use only inside a look, while the request
// window is still up.
bool request_shown() {
    return Session::text(23, 29, 23) == "Mount Diskette In Drive" &&
           Session::text(26, 31, 19) == "Any Key To Continue";
}

struct DrivePrompt : ::testing::Test {
    Session session;
    DrivePrompt() { prompts::fresh_globals(); }
};

TEST(DrivePromptLetters, AcceptsALetterAsTheDriveWithAColon) {
    // PgDn has no character to put in the typed text, so its key code is appended to the input by
    // hand.
    Input d_pgdn = type("d");
    d_pgdn.keys.push_back(keys::PgDn);
    struct Case {
        Input in;
        const char* field;
        uint16_t drive;
        // What ch holds at the end: the character of the last key, or the scan code of a key
        // without one, as 0x51 for PgDn.
        int16_t last_key;
    } cases[] = {
        {type("c\r"), "C:", 3, 13},
        {type("cd"), "C:", 3, 'd'},  // the second character becomes the colon
        {type("D\r"), "D:", 4, 13},
        {d_pgdn, "D:", 4, 0x51},  // PgDn ends the edit like Enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each row gets a session of its own, so neither unread keys nor the current drive carry
        // over from the row before.
        Session s;
        prompts::fresh_globals();
        s.then(after_look(
            [] {
                EXPECT_EQ(Session::text(12, 23, 36), kMsg);
            },
            c.in));
        run_prompt();
        // No key may be left over. "cd" has no Enter, so this also shows that filling the second
        // position ends the edit.
        EXPECT_TRUE(s.feed().drained());
        EXPECT_STREQ(dr_spec, c.field);
        // Drives are numbered from A = 1, so "C:" gives 3 and "D:" gives 4, in the globals and
        // from DOS alike.
        EXPECT_EQ(drive_no, c.drive);
        EXPECT_EQ(new_drive, c.drive);
        EXPECT_EQ(pc::_getdrive(), c.drive);
        EXPECT_STREQ(work_str, c.field);
        EXPECT_EQ(ch, c.last_key);
        // A length other than zero marks an accepted drive; a cancelled prompt leaves 0.
        EXPECT_NE(ilen, 0);
        EXPECT_GT(cluster_size, 0);
        EXPECT_EQ(Session::text(kRow, kCol, 2), c.field);
    }
}

TEST_F(DrivePrompt, ANonLetterIsEditedAgainAndEscBlanksAndErasesTheField) {
    // The checks inside a look count only if the look is run, so the flag proves that the prompt
    // did come back for a second edit.
    bool looked = false;
    session.then(type("5\r"))
        .then(after_look(
            [&] {
                looked = true;
                EXPECT_EQ(dr_spec[0], '5');  // the digit is still in the field
                EXPECT_EQ(Session::text(kRow, kCol, 2), "5 ");
            },
            key(keys::Esc)));
    run_prompt();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(prompts::blank_field(dr_spec, 2));
    EXPECT_EQ(Session::text(kRow, kCol, 2), "  ");
    EXPECT_EQ(ilen, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(work_str[0], 0);  // nothing accepted, nothing on the working path
}

TEST_F(DrivePrompt, ADriveDosDoesNotKnowIsAskedForOnceThenShownAsStar) {
    int requests = 0;
    session.then(type("z\r"))
        .then(after_look(
            [&] {
                // The bool adds 1 if the window is there and 0 if not, so the total counts the
                // requests really seen.
                requests += request_shown();
                EXPECT_EQ(Session::text(23, 53, 2), "Z:");
            },
            type("x")))
        .then(after_look(
            [&] {
                EXPECT_STREQ(dr_spec, "*:");
                EXPECT_EQ(Session::text(kRow, kCol, 2), "*:");
                EXPECT_EQ(Session::text(23, 29, 23), prompts::blanks(23));  // window cleared
            },
            type("c\r")));
    run_prompt();
    EXPECT_TRUE(session.feed().drained());
    EXPECT_EQ(requests, 1);
    EXPECT_STREQ(dr_spec, "C:");
    EXPECT_EQ(drive_no, 3);
    EXPECT_STREQ(work_str, "C:");  // only the drive finally accepted
}

// A: and B: mapped to host directories: A:'s is missing (no diskette), B:'s
// is there (a readable diskette).
struct DisketteDrives : DrivePrompt {
    // The base constructor has already reset the globals, and the machine installed here must be
    // in place before the prompt runs. The index is the drive number less one, so 0 is A:. Only
    // B:'s directory is created here; A:'s is merely named.
    DisketteDrives() {
        pc::dos::Config cfg;
        cfg.drives[0] = session.tree().path("a");
        cfg.drives[1] = session.tree().path("b");
        cfg.drives[2] = session.tree().path("c");
        cfg.start_dir = session.tree().path("c");
        session.tree().dir("b");
        pc::dos::install_machine(std::make_unique<pc::dos::Machine>(cfg));
    }
};

// Each request gets another kind of answer, a blank, a one-button click and Enter, and all three
// count as "any key". After the third the prompt gives up asking and accepts A: as drive 1.
TEST_F(DisketteDrives, NoDisketteAfterThreeRequestsTakesTheDriveAnyway) {
    int requests = 0;
    auto count = [&] { requests += request_shown(); };
    session.then(type("a\r"))
        .then(after_look(count, type(" ")))
        .then(after_look(count, click_cell(5, 5, 1)))  // one button continues
        .then(after_look(count, key(keys::Enter)));
    run_prompt();
    EXPECT_TRUE(session.feed().drained());
    EXPECT_EQ(requests, 3);
    EXPECT_STREQ(dr_spec, "A:");
    EXPECT_EQ(drive_no, 1);
    EXPECT_EQ(new_drive, 1);
    // The globals start with a cluster size of 0, so the prompt itself must have set a figure
    // although no diskette could be read.
    EXPECT_GT(cluster_size, 0);
    EXPECT_EQ(Session::text(23, 29, 23), prompts::blanks(23));
}

TEST_F(DisketteDrives, AReadableDisketteIsTakenWithoutARequest) {
    // Only the drive's own two keys are queued; there is none to answer a request.
    session.then(type("b\r"));
    run_prompt();
    EXPECT_TRUE(session.feed().drained());
    EXPECT_STREQ(dr_spec, "B:");
    EXPECT_EQ(drive_no, 2);
}

TEST_F(DisketteDrives, EscOrBothButtonsAtTheRequestCancel) {
    // The last argument of the click is 3 for both buttons, where 1 was a single button that
    // merely continued. Both passes share one session, so the globals are reset each time and the
    // keys must be used up before the next pass.
    for (Input cancel : {key(keys::Esc), click_cell(20, 40, 3)}) {
        prompts::fresh_globals();
        session.then(type("a\r")).then(cancel);
        run_prompt();
        EXPECT_TRUE(session.feed().drained());
        // The cancel shows only in the zero length. Unlike ESC in the field itself, it leaves the
        // drive in the field and on the working path.
        EXPECT_EQ(ilen, 0);
        EXPECT_STREQ(dr_spec, "A:");  // the field keeps the drive
        EXPECT_STREQ(work_str, "A:");
    }
}

TEST_F(DrivePrompt, ADriveWhoseDirectoryVanishedIsAskedForOnceThenTaken) {
    int requests = 0;
    session
        .then(after_look([&] { std::filesystem::remove_all(session.tree().path("d")); },
                         type("d\r")))
        .then(after_look([&] { requests += request_shown(); }, type("x")));
    run_prompt();
    EXPECT_TRUE(session.feed().drained());
    EXPECT_EQ(requests, 1);
    EXPECT_STREQ(dr_spec, "D:");
    EXPECT_EQ(drive_no, 4);
    EXPECT_GT(cluster_size, 0);  // no figures from the drive: a usable size kept
}

// Every ordinary and every extended key code as the first key, then Enter
// and ESC until the prompt ends: the prompt never hangs or crashes, and leaves either
// a cancel or an accepted drive that DOS made current.
TEST(DrivePromptKeys, EveryKeyCodeEndsInACancelOrAnAcceptedDrive) {
    // 255 characters and 255 scan codes make 510 cases. Each is named so that a failure tells
    // which key caused it.
    std::vector<std::pair<std::string, pc::input::KeyWord>> all;
    for (int c = 1; c < 256; ++c)
        all.emplace_back("char " + std::to_string(c), pc::input::key_for_char(static_cast<uint8_t>(c)));
    for (int sc = 1; sc < 256; ++sc)
        all.emplace_back("scan " + std::to_string(sc), keys::ext(static_cast<uint8_t>(sc)));
    for (const auto& [name, kw] : all) {
        SCOPED_TRACE(name);
        Session s;
        prompts::fresh_globals();
        s.then(key(kw)).then(key(keys::Enter));
        // The spare ESCs get the prompt out of any edit or request the first key led to. Some may
        // stay unread, as when the first key already ends the prompt, so this test does not ask
        // for a drained feed.
        for (int i = 0; i < 3; ++i) s.then(key(keys::Esc));
        ASSERT_NO_THROW(run_prompt());
        if (ilen == 0) {
            const bool blank = prompts::blank_field(dr_spec, 2);
            // ESC at a disk request cancels but keeps the drive, so a capital letter with its
            // colon is as valid here as a blank field.
            const bool kept = std::isupper(static_cast<unsigned char>(dr_spec[0])) &&
                              dr_spec[1] == ':' && dr_spec[2] == 0;
            EXPECT_TRUE(blank || kept) << "'" << dr_spec << "'";
        } else {
            EXPECT_TRUE(std::string(dr_spec) == "C:" || std::string(dr_spec) == "D:") << dr_spec;
            EXPECT_EQ(drive_no, dr_spec[0] - 'A' + 1);
            EXPECT_EQ(pc::_getdrive(), drive_no);
            EXPECT_STREQ(work_str, dr_spec);
        }
        // A key without a character is judged by its scan code, so scan code 99, the value of 'c',
        // must end with C: accepted just like the letter.
        const int code = pc::input::key_char(kw) ? pc::input::key_char(kw) : pc::input::key_scan(kw);
        if (code == 'c' || code == 'C' || code == 'd' || code == 'D') {
            EXPECT_NE(ilen, 0);
            EXPECT_EQ(dr_spec[0], std::toupper(code));
        }
    }
}

}  // namespace
