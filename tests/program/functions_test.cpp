// SPDX-License-Identifier: MIT
// The functions after the location prompts, headless: removing directories,
// listing, creating, erasing, resizing and renaming files, also under host
// names in code page 437, with the screen read back and the files on disk
// checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program/run.h"

namespace {

using runtest::Outcome;
using runtest::Program;
using runtest::kCodePrompt;
using runtest::kListHelp;

// From the function code to the file-name prompt with the root picked from
// the list and every other field taken as it comes.
std::string to_file_name(char code) {
    return std::string(kCodePrompt) + "type " + code + "\n" + kListHelp +
           "key ENTER\n"   // the root, first in the list
           "key ENTER\n"   // drive
           "key ENTER\n"   // directory, blank
           "key ENTER\n"   // sub-directory, blank
           "expect 12 21 Enter From File Name , Wild Cards or ESC\n";
}

// "5=Erase A File" of the files matching `typed` in the root, all of them
// taken (ESC) and the confirmation answered, back to the function code.
std::string erase_all(const std::string& typed, const std::string& confirmation_line) {
    return to_file_name('5') + "type " + typed + "\nkey ENTER\n" +
           "expect 13 15 ESC All-Enter To Select-F2 Unmark-Up/Down-PgUp/PgDn\n"
           "key ESC\n"
           "expect 12 34 ERASE " + confirmation_line + "\n"
           "key SPACE\n" +
           kCodePrompt + "key ESC\n";
}

TEST(RemoveDir, PickedFromTheListAndConfirmed) {
    Program p;
    p.tree().dir("c/OLD");
    p.tree().dir("c/FULL");
    p.tree().file("c/FULL/KEEP.TXT", "x");
    const Outcome r = p.run(std::string(kCodePrompt) + "type 3\n" + kListHelp +
                            "expect 17 4 C:\\ \n"
                            "expect 19 4 C:\\OLD \n"
                            "key DOWN\nkey DOWN\nkey ENTER\n"  // C:\OLD
                            "expect 5 30 C:\nexpect 6 30 OLD \n"
                            "key ENTER\nkey ENTER\n"
                            "expect 20 38 C:\\OLD\n"
                            "expect 22 19 Any Key To Remove Directory - ESC To Cancel\n"
                            "key SPACE\n"
                            "expect 24 26 Directory Successfully Removed\n"
                            "expect 26 31 Press A Key . . . .\n"
                            "key SPACE\n" +
                            kCodePrompt +
                            // Again for C:\FULL, which holds a file.
                            "type 3\nkey DOWN\nkey ENTER\nkey ENTER\nkey ENTER\nkey SPACE\n"
                            "expect 23 27 Error - : Permission denied\n"
                            "expect 24 24 *** Couldn't Remove Directory ***\n"
                            "key SPACE\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/OLD"));
    EXPECT_TRUE(p.tree().exists("c/FULL/KEEP.TXT"));
}

TEST(FileDirectory, ListsTheRootAndPagesUntilEsc) {
    Program p;
    p.tree().file("c/A.TXT", "hello");
    p.tree().file("c/B.DOC", "");
    const Outcome r = p.run(to_file_name('7') + "key ENTER\n" +
                            "expect 13 27 PgUp , PgDn , or ESC To End\n"
                            "expect 17 4 A.TXT               5\n"
                            "expect 18 4 B.DOC        \n"
                            "expect 15 76   2\n"
                            "key ESC\n" +
                            kCodePrompt + "expect 17 4      \n" +
                            "expect 15 75     \n"  // the count erased with the fields
                            "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(CreateFile, MakesAnEmptyFileAfterTheConfirmation) {
    Program p;
    const Outcome r = p.run(to_file_name('2') + "type new.txt\nkey ENTER\n" +
                            "expect 12 36 C:\\NEW.TXT\n"
                            "expect 13 22 ESC To Terminate - Any Key To Contunue\n"
                            "key SPACE\n"
                            "expect 18 35 File Created\n"
                            "expect 19 35 C:\\NEW.TXT\n"
                            "key SPACE\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.tree().size("c/NEW.TXT"), 0);
}

TEST(EraseFile, TheMatchingFilesGoToTheTrash) {
    Program p;
    p.tree().file("c/A.TXT", "a");
    p.tree().file("c/B.TXT", "b");
    p.tree().file("c/KEEP.DOC", "k");
    const Outcome r = p.run(erase_all("*.txt", "C:\\*.TXT"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/A.TXT"));
    EXPECT_FALSE(p.tree().exists("c/B.TXT"));
    EXPECT_TRUE(p.tree().exists("c/KEEP.DOC"));
    EXPECT_EQ(p.tree().read("home/.local/share/Trash/files/A.TXT"), "a");
    EXPECT_NE(p.tree().read("home/.local/share/Trash/info/B.TXT.trashinfo").find("Path="),
              std::string::npos);
}

// The record, the directory that holds it, the move and the directory the
// file moved into reach the disk in that order, so that after a power cut
// a file in the trash always has its record and a record without its file
// is all that can be left.
TEST(EraseFile, RecordAndMoveReachTheDiskInOrder) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "not run: strace is not installed";
    Program p;
    p.tree().file("c/A.TXT", "a");
    const std::string log = p.tree().path("strace.log");
    p.wrapped_in({"strace", "-f", "-y", "-qq", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", log});
    const Outcome r = p.run(erase_all("a.txt", "C:\\A.TXT"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(p.tree().read("home/.local/share/Trash/files/A.TXT"), "a");
    // The calls in order, each named by what it acted on.
    const std::string trash = p.tree().path("home/.local/share/Trash");
    std::vector<std::string> steps;
    std::istringstream in(p.tree().read("strace.log"));
    for (std::string line; std::getline(in, line);) {
        if (line.find(" = 0") == std::string::npos) continue;
        if (line.find("fsync(") != std::string::npos || line.find("fdatasync(") != std::string::npos) {
            const std::size_t a = line.find('<'), b = line.find('>', a);
            if (a != std::string::npos && b != std::string::npos) steps.push_back("sync " + line.substr(a + 1, b - a - 1));
        } else if (line.find("rename") != std::string::npos && line.find(trash + "/files") != std::string::npos) {
            steps.push_back("move");
        }
    }
    const std::vector<std::string> want = {"sync " + trash + "/info/A.TXT.trashinfo", "sync " + trash + "/info", "move",
                                           "sync " + trash + "/files"};
    auto at = steps.begin();
    for (const std::string& w : want) {
        at = std::find(at, steps.end(), w);
        EXPECT_NE(at, steps.end()) << "missing, or out of order: " << w << "\nsteps:\n" << [&] {
            std::string all;
            for (const auto& s2 : steps) all += "  " + s2 + "\n";
            return all;
        }();
        if (at == steps.end()) break;
        ++at;
    }
}

// On a volume of its own (a FUSE mount here, as a network file system
// would be), the trash that volume uses is found once in a run, not again
// for every file: its directories are opened as often for five files as
// for one (each use checks them with two stats).
TEST(EraseFile, AVolumesTrashIsFoundOncePerRun) {
    if (std::system("command -v strace >/dev/null 2>&1 && command -v bindfs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "not run: strace or bindfs is not installed";
    auto walks_up = [](int files) -> int {
        Program p;
        p.tree().dir("vol");
        if (std::system(("bindfs --no-allow-other '" + p.tree().path("vol") + "' '" + p.tree().path("c") +
                         "' >/dev/null 2>&1").c_str()) != 0)
            return -1;
        for (int i = 0; i < files; ++i) p.tree().file("c/F" + std::to_string(i) + ".TXT", "x");
        const std::string log = p.tree().path("strace.log");
        p.wrapped_in({"strace", "-f", "-qq", "-e", "trace=openat,openat2,mkdirat", "-o", log});
        const Outcome r = p.run(erase_all("*.txt", "C:\\*.TXT"));
        const bool erased = !p.tree().exists("c/F0.TXT") &&
                            p.tree().exists("c/.Trash-" + std::to_string(::geteuid()) + "/files/F0.TXT");
        std::system(("fusermount -u '" + p.tree().path("c") + "' >/dev/null 2>&1").c_str());
        if (r.status != 0 || !erased) return -2;
        int ups = 0;
        std::istringstream in(p.tree().read("strace.log"));
        for (std::string line; std::getline(in, line);)
            if (line.find(".Trash-") != std::string::npos) ++ups;
        return ups;
    };
    const int one = walks_up(1);
    if (one == -1) GTEST_SKIP() << "not run: bindfs could not mount";
    ASSERT_GE(one, 1) << "the erase did not go to the volume's trash";
    EXPECT_EQ(walks_up(5), one);
}

TEST(EraseFile, OnlyTheMarkedFilesWhenSomeAreMarked) {
    Program p;
    p.tree().file("c/A.TXT", "a");
    p.tree().file("c/B.TXT", "b");
    p.tree().file("c/C.TXT", "c");
    const Outcome r = p.run(to_file_name('5') + "key ENTER\n" +  // *.*
                            "key DOWN\nkey ENTER\n"                // mark B
                            "key ESC\n"
                            "key SPACE\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(p.tree().exists("c/A.TXT"));
    EXPECT_FALSE(p.tree().exists("c/B.TXT"));
    EXPECT_TRUE(p.tree().exists("c/C.TXT"));
}

TEST(ResizeFile, ExtendsToTheTypedSize) {
    Program p;
    p.tree().file("c/R.BIN", "0123456789");
    const Outcome r = p.run(to_file_name('6') + "type r.bin\nkey ENTER\n" +
                            "expect 12 29 Enter File Size In Bytes\n"
                            "type 100\nkey ENTER\n"
                            "key SPACE\n"  // the confirmation line
                            "expect 19 25 Current Size Is:\nexpect 19 48 10 \n"
                            "expect 23 25 File Size Will Be:\nexpect 23 48 100 \n"
                            "key SPACE\n"
                            "expect 25 25 New File Size Is:\nexpect 25 48 100 \n"
                            "key SPACE\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.tree().size("c/R.BIN"), 100);
    EXPECT_EQ(p.tree().read("c/R.BIN").substr(0, 10), "0123456789");
}

TEST(RenameFile, MovesTheFileToThePickedDirectoryUnderItsNewName) {
    Program p;
    p.tree().file("c/OLD.TXT", "data");
    p.tree().dir("c/DEST");
    const Outcome r = p.run(to_file_name('8') + "type old.txt\nkey ENTER\n" +
                            "expect 12 28 Select Rename To Directory\n"
                            "key DOWN\nkey ENTER\n"
                            "expect 17 5 To File Name:\n"
                            "type new.txt\nkey ENTER\n"
                            "expect 18 25 C:\\OLD.TXT\nexpect 20 25 C:\\DEST\\NEW.TXT\n"
                            "key SPACE\n"
                            "expect 25 20 File Has Been Renamed . . . .\n"
                            "key SPACE\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/OLD.TXT"));
    EXPECT_EQ(p.tree().read("c/DEST/NEW.TXT"), "data");
}

TEST(LocationPrompts, PgDnAfterAPickListsThePickedDirectoryWithoutFurtherPrompts) {
    Program p;
    p.tree().file("c/A/B/X.DAT", "123");
    p.tree().file("c/A/Y.DAT", "1");
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\n" + kListHelp +
                            "expect 19 4 C:\\A\\B \n"
                            "key DOWN\nkey DOWN\nkey ENTER\n"
                            "expect 6 30 A \nexpect 7 30 B \n"
                            "key PGDN\n"  // drive: the rest as it stands
                            "expect 13 27 PgUp , PgDn , or ESC To End\n"
                            "expect 15 22 C:\\A\\B \n"
                            "expect 17 4 X.DAT               3\n"
                            "expect 9 30 *.*\n"
                            "key ESC\n" +
                            kCodePrompt + "expect 15 22 C:\\ \n" + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(LocationPrompts, EscAtTheListFallsBackToTheTypedPrompts) {
    Program p;
    p.tree().file("d/NOTE.TXT", "n");
    // ESC at the list, another drive at the drive prompt: its list comes,
    // ESC again, and the directory typed there is listed.
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\n" + kListHelp + "key ESC\n" +
                            "expect 12 23 Enter Drive, Such As C:, PGDN or ESC\n"
                            "type d\nkey ENTER\n" + kListHelp + "expect 17 4 D:\\ \n" +
                            "key ESC\nkey ENTER\nkey ENTER\nkey ENTER\nkey ENTER\n"
                            "expect 17 4 NOTE.TXT            1\n"
                            "key ESC\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(CreateFile, AnExistingFileIsKeptWhenTheAnswerIsNo) {
    Program p;
    p.tree().file("c/KEEP.TXT", "keep me");
    const Outcome r = p.run(to_file_name('2') + "type keep.txt\nkey ENTER\nkey SPACE\n" +
                            "expect 18 21 File Already Exists - Overwrite ?\n"
                            "type n\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.tree().read("c/KEEP.TXT"), "keep me");
}

TEST(ResizeFile, AHeldButtonAnswersOneConfirmationOnly) {
    // A click held over several readings of the driver: the first question
    // takes it, the second still waits, and ESC there leaves the file alone.
    Program p;
    p.tree().file("c/KEEP.BIN", "0123456789");
    const Outcome r = p.run(to_file_name('6') + "type keep.bin\nkey ENTER\nkey ENTER\n" +
                            "expect 13 22 ESC To Terminate - Any Key To Contunue\n"
                            "press 300 200 1\nrelease\n"
                            "expect 27 22 ESC To Terminate - Any Key To Continue\n"
                            "key ESC\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.tree().read("c/KEEP.BIN"), "0123456789");
}

TEST(LocationPrompts, APickDeeperThanSixLevelsKeepsItsLastLevels) {
    Program p;
    p.tree().file("c/A/B/C/D/E/F/G/H/DEEP.TXT", "d");
    const std::string pick = "C:\\A\\B\\C\\D\\E\\F\\G\\H";
    // The list holds the tree in order: the deepest directory is the ninth.
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\n" + kListHelp +
                            "expect 25 4 " + pick + " \n" +
                            "key DOWN 8\nkey ENTER\nkey PGDN\n"
                            "expect 15 22 " + pick + " \n"
                            "expect 17 4 DEEP.TXT\n"
                            "key ESC\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(RenameFile, ADirectoryRenamedRebuildsTheDirectoryList) {
    Program p;
    p.tree().file("c/SUB/S.TXT", "s");
    const Outcome r = p.run(to_file_name('8') + "type sub\nkey ENTER\n" +
                            "key ENTER\n"  // the rename-to list: the root
                            "type sub2\nkey ENTER\nkey SPACE\n"
                            "expect 25 20 File Has Been Renamed . . . .\n"
                            "key SPACE\n" +
                            kCodePrompt +
                            // C:\SUB2 stands in the list where C:\SUB stood.
                            "type 5\n" + kListHelp + "expect 18 4 C:\\SUB2 \n" + "key ESC\n" +
                            "key ESC\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.tree().read("c/SUB2/S.TXT"), "s");
}

TEST(EraseFile, ADirectoryThatIsNotThereErasesNothing) {
    // The directory prompt ends with a name that does not exist (N twice).
    // The directory current instead holds files, and none of them may go.
    Program p;
    p.tree().file("c/ROOT.TXT", "r");
    const Outcome r = p.run(std::string(kCodePrompt) + "type 5\n" + kListHelp +
                            "key ESC\nkey ENTER\n"  // typed prompts; the drive
                            "type nope\nkey ENTER\ntype n\n"
                            "type nope\nkey ENTER\ntype n\n"
                            "key ENTER\nkey ENTER\n"  // no sub-directory, all files
                            "expect 22 18 There Were No Files Found ! - ESC To Continue\n"
                            "expect 12 32 ERASE C:\\NOPE\\*.*\n"
                            "key SPACE\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.tree().read("c/ROOT.TXT"), "r");
}

TEST(FileDirectory, ADeepDirectoryIsListedWithTheDefaultPattern) {
    // 47 characters of path: with "\*.*" the full name passes the 50 of a
    // name field, which only the rename needs.
    Program p;
    const std::string dir = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE";
    p.tree().file("c/" + dir + "/A", "1");
    p.tree().file("c/BIG.BIN", "");
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\n" + kListHelp +
                            "key DOWN 5\nkey ENTER\nkey PGDN\n"
                            "expect 13 27 PgUp , PgDn , or ESC To End\n"
                            "expect 17 4 A \n"
                            "key ESC\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(LocationPrompts, TheLevelsOfADeepPickAreOfferedOneAtATime) {
    // Nine levels below the first directory, the last four longer than the
    // 30 characters a field edits when taken together: Enter at every
    // prompt still ends in the picked directory.
    Program p;
    // 46 characters of directory: a file of a 3-character name fits the 50
    // of a list row.
    p.tree().file("c/A/B/C/D/E/F/G1234567/H1234567/I1234567/J123/D.T", "d");
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\n" + kListHelp +
                            "key DOWN 10\nkey ENTER\n"
                            "key ENTER 11\n"  // drive, directory, nine levels
                            "expect 12 21 Enter From File Name , Wild Cards or ESC\n"
                            "key ENTER\n"
                            "expect 17 4 D.T \n"
                            "key ESC\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/A/B/C/D/E/F/G1234567/H1234567/I1234567/J12"));
}

// Host names in code page 437: what the lists show, and that a typed name
// with such characters reaches its file or makes one under the UTF-8 name.
TEST(HostNames, CodePage437NamesAreShownAndReached) {
    Program p;
    p.tree().file("c/caf\xc3\xa9.txt", "coffee");      // café.txt
    p.tree().file("c/na\xc3\xafve.txt", "naive");      // naïve.txt: ï has no capital
    p.tree().file("c/\xc3\x9c" "bung/N.TXT", "n");     // Übung
    const Outcome r = p.run(
        // The directory list and a listing of the root.
        std::string(kCodePrompt) + "type 7\n" + kListHelp + "expect 18 4 C:\\ÜBUNG \n" + "key ESC\nkey ESC\n" +
        to_file_name('7') + "key ENTER\n" +
        "expect 17 4 CAFÉ.TXT            6\n"
        "expect 18 4 NA__VE~1.TXT        5\n"
        "key ESC\n" +
        // A file made under a typed name with é (in small letters).
        to_file_name('2') + "type tésté.txt\nkey ENTER\n" +
        "expect 12 35 C:\\TÉSTÉ.TXT\n"  // as it is made
        "key SPACE\n"
        "expect 18 35 File Created\n"
        "key SPACE\n" +
        // café.txt erased by its name as shown.
        to_file_name('5') + "type CAFÉ.TXT\nkey ENTER\n" +
        "key ESC\n"
        "key SPACE\n" +
        kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.tree().size("c/T\xc3\x89ST\xc3\x89.TXT"), 0);  // TÉSTÉ.TXT in UTF-8
    EXPECT_FALSE(p.tree().exists("c/caf\xc3\xa9.txt"));
    EXPECT_EQ(p.tree().read("home/.local/share/Trash/files/caf\xc3\xa9.txt"), "coffee");
    EXPECT_EQ(p.tree().read("c/na\xc3\xafve.txt"), "naive");
}

}  // namespace

namespace {

// A name typed with small letters of code page 437 that have a capital
// there (é) shows in the field and in every confirmation line as the DOS
// layer makes and finds it (É), never half upper-cased, and the function
// acts on that very file.
TEST(NamesAsMade, TypedNamesShowInTheCapitalsTheyAreMadeIn) {
    const struct Case {
        const char* what;
        char code;
        bool file_there;         // c/café.txt exists before
        const char* after_name;  // the script after the name's ENTER
        const char* made;        // a host name that must exist after ("" none)
        const char* gone;        // one that must not
    } cases[] = {
        {"2=Create File", '2', false,
         "expect 12 35 C:\\CAFÉ.TXT\nkey SPACE\nexpect 18 35 File Created\nexpect 19 35 C:\\CAFÉ.TXT\nkey SPACE\n",
         "c/CAFÉ.TXT", ""},
        {"5=Erase A File", '5', true,
         "expect 17 4 C:\\CAFÉ.TXT\nkey ESC\nexpect 12 32 ERASE C:\\CAFÉ.TXT\nkey SPACE\n", "", "c/café.txt"},
        {"6=File Resize", '6', true,
         "type 5\nkey ENTER\nexpect 12 35 C:\\CAFÉ.TXT\nkey SPACE\nexpect 23 25 File Size Will Be:     5\n"
         "key SPACE\nkey SPACE\n",
         "c/café.txt", ""},
        {"7=File Directory", '7', true, "expect 17 4 CAFÉ.TXT\nkey ESC\n", "c/café.txt", ""},
        {"8=File Rename, in place", '8', true,
         "expect 12 28 Select Rename To Directory\nkey ENTER\ntype tést.txt\nkey ENTER\n"
         "expect 18 25 C:\\CAFÉ.TXT\nexpect 20 25 C:\\TÉST.TXT\nkey SPACE\nkey SPACE\n",
         "c/TÉST.TXT", "c/café.txt"},
        {"8=File Rename, to another directory", '8', true,
         "expect 12 28 Select Rename To Directory\nkey DOWN\nkey ENTER\ntype tést.txt\nkey ENTER\n"
         "expect 18 25 C:\\CAFÉ.TXT\nexpect 20 25 C:\\SUB\\TÉST.TXT\nkey SPACE\nkey SPACE\n",
         "c/SUB/TÉST.TXT", "c/café.txt"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Program p;
        p.tree().dir("c/SUB");
        if (k.file_there) p.tree().file("c/café.txt", "x");
        const Outcome r = p.run(to_file_name(k.code) + "type café.txt\nexpect 9 30 café.txt\nkey ENTER\n" +
                                "expect 9 30 CAFÉ.TXT\n" + k.after_name + kCodePrompt + "key ESC\n");
        EXPECT_EQ(r.status, 0) << r.err;
        if (*k.made) {
            EXPECT_TRUE(p.tree().exists(k.made)) << k.made;
        }
        if (*k.gone) {
            EXPECT_FALSE(p.tree().exists(k.gone)) << k.gone;
        }
    }
}

}  // namespace

namespace {

// An erase that the file's own directory refuses (here one made immutable,
// which refuses even the superuser) counts the file as not removed, and says
// nothing about the trash: the trash was not the cause, and deleting for
// good would be refused as well.
TEST(EraseFile, ARefusalByTheDirectoryIsNoNoteAboutTheTrash) {
    for (const char* trash : {"on", "off"}) {
        SCOPED_TRACE(std::string("trash ") + trash);
        Program p;
        p.env("DIRASSIST_TRASH", trash);
        p.tree().file("c/LOCKED/A.TXT", "a");
        if (std::system(("chattr +i '" + p.tree().path("c/LOCKED") + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "not run: chattr +i is not possible here (needs root and a file system that has it)";
        const Outcome r = p.run(std::string(kCodePrompt) + "type 5\n" + kListHelp + "key DOWN\nkey ENTER\n" +
                                "key ENTER\nkey ENTER\nkey ENTER\n"
                                "expect 12 21 Enter From File Name , Wild Cards or ESC\n"
                                "key ENTER\n"
                                "expect 13 15 ESC All-Enter To Select-F2 Unmark-Up/Down-PgUp/PgDn\n"
                                "key ESC\nkey SPACE\n"
                                "expect 29 20 Files Not Removed: 1 - Press A Key . . . .\n"
                                "key SPACE\n" +
                                kCodePrompt + "key ESC\n");
        std::system(("chattr -i '" + p.tree().path("c/LOCKED") + "'").c_str());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(p.tree().read("c/LOCKED/A.TXT"), "a");
        EXPECT_EQ(r.err.find("trash"), std::string::npos) << r.err;
    }
}

}  // namespace
