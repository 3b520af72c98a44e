// SPDX-License-Identifier: MIT
// The file-name prompt: the name or pattern handed back in upper case and
// shown so, a name from an earlier prompt offered with its blanks cut, ESC.
#include <gtest/gtest.h>

#include <string>

#include "prompts/prompts.h"

namespace {

using progtest::after_look;
using progtest::key;
using progtest::Session;
using progtest::type;
namespace keys = progtest::keys;

// The text is 40 characters long, so centred on 80 columns it starts at column (80 - 40) / 2 + 1 =
// 21. The tests read row 12 from there, and a text of another length would need both numbers
// changed.
const char kMsg[] = "Enter From File Name , Wild Cards or ESC";
constexpr int kRow = 9, kCol = 30;

void run_prompt() { InpFile(searchfile, 12, 13, 49, 0, kRow, kCol, kMsg); }

struct FilePrompt : ::testing::Test {
    Session session;
    FilePrompt() { prompts::fresh_globals(); }
};

TEST_F(FilePrompt, TypedPatternComesBackInUpperCase) {
    bool prompted = false;
    session.then(after_look([&] { prompted = Session::text(12, 21, 40) == kMsg; }, type("*.txt\r")));
    run_prompt();
    EXPECT_TRUE(session.feed().drained());
    EXPECT_TRUE(prompted);
    // Five characters and 45 blanks make up the 50 of the field. The string is built up to the
    // first terminator, so this also proves that none was left behind the name.
    EXPECT_EQ(std::string(searchfile), "*.TXT" + prompts::blanks(45));
    EXPECT_EQ(Session::text(kRow, kCol, 6), "*.TXT ");
    EXPECT_EQ(ilen, 30);
    EXPECT_EQ(ch, 13);
    EXPECT_EQ(Session::text(12, 21, 40), kMsg);  // left for the caller to clear
}

TEST_F(FilePrompt, ANameFromBeforeIsOfferedWithItsBlanksCut) {
    progtest::set_field(searchfile, "readme.doc", PATH_LEN);
    bool offered = false;
    // The look runs before Enter is fed: the blanks are already cut then, but the name is still in
    // lower case, so the upper case comes only after the edit.
    session.then(after_look(
        [&] { offered = Session::text(kRow, kCol, 11) == "readme.doc " && std::string(searchfile) == "readme.doc"; },
        key(keys::Enter)));
    run_prompt();
    EXPECT_TRUE(offered);
    EXPECT_EQ(ilen, 10);
    EXPECT_STREQ(searchfile, "README.DOC");
    EXPECT_EQ(Session::text(kRow, kCol, 10), "README.DOC");
    // The cut puts a terminator behind the ten characters; the blank further on and the terminator
    // at 50 are still those of the full field.
    EXPECT_EQ(searchfile[30], ' ');
    EXPECT_EQ(searchfile[50], 0);
}

TEST_F(FilePrompt, EscBlanksTheFieldAndErasesIt) {
    progtest::set_field(searchfile, "OLD.TXT", PATH_LEN);
    session.then(key(keys::Esc));
    run_prompt();
    EXPECT_EQ(ilen, 0);
    EXPECT_TRUE(prompts::blank_field(searchfile, PATH_LEN));
    EXPECT_EQ(Session::text(kRow, kCol, 7), prompts::blanks(7));
}

}  // namespace
