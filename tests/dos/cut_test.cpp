// SPDX-License-Identifier: MIT
// Typed names that DOS cuts to 8.3: the cut is taken, unless the directory
// holds a host entry of exactly the typed name, which the cut would miss.
#include <gtest/gtest.h>

#include "support/tree.h"

namespace {

using dostest::machine_for;
using dostest::Tree;
using pc::dos::Err;

TEST(CutNames, ACutThatWouldMissTheTypedHostNameIsRefused) {
    Tree t;
    t.file("c/longname.txt", "short");    // LONGNAME.TXT
    t.file("c/longnamex.txt", "longer!");  // shown as a generated name
    t.dir("c/longdire");
    t.dir("c/longdirectory");
    t.file("c/longdirectory/IN.TXT", "in");
    auto m = machine_for(t);

    // The long name the user typed is not followed to LONGNAME.TXT.
    EXPECT_EQ(m->create("C:\\LONGNAMEX.TXT", 0).err, Err::AccessDenied);
    EXPECT_EQ(m->open("C:\\longnamex.txt", 2).err, Err::AccessDenied);
    EXPECT_EQ(m->unlink("C:\\LONGNAMEX.TXT"), Err::AccessDenied);
    EXPECT_EQ(m->chdir("C:\\LONGDIRECTORY"), Err::PathNotFound);
    EXPECT_EQ(m->open("C:\\LONGDIRECTORY\\IN.TXT", 0).err, Err::PathNotFound);
    EXPECT_EQ(t.read("c/longname.txt"), "short");
    EXPECT_EQ(t.read("c/longnamex.txt"), "longer!");

    // The 8.3 names themselves, and a cut that misses nothing, work as on DOS.
    auto h = m->open("C:\\LONGNAME.TXT", 0);
    ASSERT_EQ(h.err, Err::None);
    m->close(h.value);
    EXPECT_EQ(m->chdir("C:\\LONGDIRE"), Err::None);
    auto made = m->create("C:\\LONGFILENAME.TEXT", 0);
    ASSERT_EQ(made.err, Err::None);
    m->close(made.value);
    EXPECT_TRUE(t.exists("c/LONGFILE.TEX"));
    EXPECT_EQ(m->mkdir("C:\\NEWDIRECTORY"), Err::None);
    EXPECT_TRUE(t.is_dir("c/NEWDIREC"));
}

}  // namespace
