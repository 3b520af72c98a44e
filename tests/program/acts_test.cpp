// SPDX-License-Identifier: MIT
// What the screen shows is what the program acts on, headless: fields that
// show what they hold, failures named for what they are, figures that match
// the files, and prompts and lists that leave nothing stale behind. Each
// scenario checks the screen and the files on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "program/run.h"
#include "support/tempdir.h"

namespace {

using runtest::Outcome;
using runtest::Program;
using runtest::kCodePrompt;
using runtest::kListHelp;
namespace fs = std::filesystem;

const char* kNoFiles = "expect 22 18 There Were No Files Found ! - ESC To Continue\n";
// With 47 characters of directory, a separator and a name, A makes a path of 49 characters and
// LONGNAME.TXT one of 60. The first still fits a list row, the second does not.
const std::string kDeep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE";  // C:\ and 44

// An expect line for a message InpMes centres on the row.
std::string centred(int row, const std::string& text) {
    // Columns count from 1 and the division rounds down: the 16 characters of ERASE C:\BIG\*.*
    // start at (80 - 16) / 2 + 1 = 33. The text must not be longer than 80 characters, because the
    // subtraction is unsigned and would wrap.
    return "expect " + std::to_string(row) + " " + std::to_string((80 - text.size()) / 2 + 1) +
           " " + text + "\n";
}

// From the function code to the file-name prompt with the root picked.
std::string to_file_name(char code) {
    // The script starts with the code prompt, so it can only open a run or follow steps that have
    // come back to that prompt. The closing expect makes sure that what the caller types next goes
    // to the file-name prompt.
    return std::string(kCodePrompt) + "type " + code + "\n" + kListHelp +
           "key ENTER\nkey ENTER\nkey ENTER\nkey ENTER\n"
           "expect 12 21 Enter From File Name , Wild Cards or ESC\n";
}

// The typed prompts with a directory NOPE that is declined twice, up to the
// file-name prompt.
std::string to_missing_directory(char code) {
    // The first refusal leads back to the directory prompt; after the second one the name stands
    // although the directory is missing. The last ENTER leaves the sub-directory empty. The
    // scenarios using this thus go on with C:\NOPE as their directory.
    return std::string(kCodePrompt) + "type " + code + "\n" + kListHelp +
           "key ESC\nkey ENTER\n"
           "type nope\nkey ENTER\ntype n\n"
           "type nope\nkey ENTER\ntype n\n"
           "key ENTER\n"
           "expect 12 21 Enter From File Name , Wild Cards or ESC\n";
}

std::size_t files_in(const std::string& dir) {
    std::size_t n = 0;
    // Looks at one level only and leaves directories out, so the result can be compared with the
    // number of files a scenario made.
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character behind the last hit, so overlapping occurrences would count
    // as well. An empty text gives 0.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// ---------------------------------------------------------------- the right files

// Files F000 to F<n-1> of `bytes` bytes each in c/BIG.
void big_directory(const Program& p, int n, std::size_t bytes) {
    // Three digits keep the names in numeric order when sorted, for up to 1000 files: 301 files
    // are F000 to F300.
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "c/BIG/F%03d", i);
        p.tree().file(name, std::string(bytes, 'x'));
    }
}


TEST(Acts, EscAtTheSubDirectoryPromptErasesTheDirectoryField) {
    Program p;
    p.tree().file("c/WORK/A.TXT", "a");
    // Once WORK has been accepted, ESC at the next prompt steps back and must blank row 6 again.
    // The checks are all in the script, so the exit status is the verdict.
    const Outcome r = p.run(std::string(kCodePrompt) + "type 5\n" + kListHelp +
                            "key ESC\nkey ENTER\ntype work\nkey ENTER\n"
                            "expect 12 28 Enter Sub Directory or ESC\n"
                            "expect 6 30 WORK\n"
                            "key ESC\n"
                            "expect 12 27 Enter Directory, PGDN or ESC\n"
                            "expect 6 30                             \n"
                            "key ESC\nkey ESC\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Acts, FileDirectoryOfAMissingDirectoryFindsNothing) {
    Program p;
    // The file in the root is the trap: if the missing directory were replaced by the root, the
    // listing would find ROOT.TXT instead of nothing, and row 17 would not be blank.
    p.tree().file("c/ROOT.TXT", "r");
    const Outcome r = p.run(to_missing_directory('7') + "key ENTER\n" + kNoFiles +
                            "expect 17 4      \n"
                            "key ESC\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Acts, AnEraseCountsTheMatchedFilesItLeftBehind) {
    struct Case {
        const char* what;
        void (*setup)(const Program&);
        // The number of Downs is the place of the directory in the list below the root: BIG is the
        // first, and the last of the five levels of kDeep is the fifth.
        const char* pick;  // from the code prompt to the selection
        const char* dir;
        // Files that must still be on the disk and that the message must count: 301 - 299 = 2 in
        // the first case, the one with the long path in the second.
        std::size_t left;
    } cases[] = {
        {"301 files: two beyond the 299 rows",
         [](const Program& p) { big_directory(p, 301, 1); },
         "type 5\nkey DOWN\nkey ENTER\nkey PGDN\n", "c/BIG", 2},
        {"a path too long for a row",
         [](const Program& p) {
             // A fits and is erased, so the case also shows that one path too long does not stop
             // the others from going.
             p.tree().file("c/" + kDeep + "/A", "a");
             p.tree().file("c/" + kDeep + "/LONGNAME.TXT", "l");
         },
         "type 5\nkey DOWN 5\nkey ENTER\nkey PGDN\n", nullptr, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Program p;
        p.env("DIRASSIST_TRASH", "off");
        k.setup(p);
        // A null dir stands for the deep directory, whose name is put together from kDeep here.
        const std::string dir = k.dir ? k.dir : "c/" + kDeep;
        // ESC without a mark takes all listed files and SPACE confirms. The count of those left
        // comes only after that, and needs a key of its own before the code prompt returns.
        const Outcome r =
            p.run(std::string(kCodePrompt) + k.pick +
                  "expect 13 15 ESC All-Enter To Select-F2 Unmark-Up/Down-PgUp/PgDn\n"
                  "key ESC\n"
                  "expect 13 22 ESC To Terminate - Any Key To Contunue\n"
                  "key SPACE\n" +
                  centred(29, "Files Not Removed: " + std::to_string(k.left) +
                                  " - Press A Key . . . .") +
                  "key SPACE\n" + kCodePrompt + "key ESC\n");
        EXPECT_EQ(r.status, 0) << r.err;
        // The figure on the screen is held against the directory itself, so a right message over a
        // wrong result fails too.
        EXPECT_EQ(files_in(p.tree().path(dir)), k.left);
    }
}

TEST(Acts, MarkedFilesAloneAreErasedWithoutACountOfTheRest) {
    // With marks the user picked the files: those not picked are not
    // "not removed".
    Program p;
    p.env("DIRASSIST_TRASH", "off");
    big_directory(p, 301, 1);
    // ENTER marks the first row, F000, and ESC then acts on that mark alone. The blanks expected
    // at row 29 are where the count of files not removed would otherwise stand.
    const Outcome r = p.run(std::string(kCodePrompt) +
                            "type 5\nkey DOWN\nkey ENTER\nkey PGDN\n"
                            "key ENTER\nkey ESC\n" +
                            centred(12, "ERASE C:\\BIG\\*.*") + "key SPACE\n" +
                            kCodePrompt + "expect 29 4          \nkey ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/BIG/F000"));
    // 301 files less the marked one. The two files beyond the 299 rows are among the 300 and must
    // not be reported.
    EXPECT_EQ(files_in(p.tree().path("c/BIG")), 300u);
}

// ---------------------------------------------------------------- failures as they are

TEST(Acts, CreateInAMissingDirectoryCannotCreateAndAsksNothing) {
    Program p;
    // The message has to name the full path in the missing directory, and the code prompt has to
    // follow directly: a further question in between would break the script.
    const Outcome r = p.run(to_missing_directory('2') + "type new.txt\nkey ENTER\n" +
                            "expect 12 33 C:\\NOPE\\NEW.TXT\n"
                            "key SPACE\n"
                            "expect 18 33 Couldn't Create\n"
                            "expect 19 33 C:\\NOPE\\NEW.TXT\n"
                            "expect 23 31 Press A Key . . . .\n"
                            "key SPACE\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Neither a file in the root nor the missing directory itself may have come into being as a
    // substitute.
    EXPECT_FALSE(p.tree().exists("c/NEW.TXT"));
    EXPECT_FALSE(p.tree().exists("c/NOPE"));
}

TEST(Acts, ADirectoryMadeAtThePromptsIsInTheNextList) {
    // Function 7 ends after its file search, while function 8 goes on to a second list within the
    // same run, so the new directory is looked for at two different moments.
    for (const char code : {'7', '8'}) {
        SCOPED_TRACE(code);
        Program p;
        std::string script = std::string(kCodePrompt) + "type " + code + "\n" + kListHelp +
                             "key ESC\nkey ENTER\ntype newdir\nkey ENTER\ntype y\n"
                             "key ENTER\n";  // no sub-directory
        // The new directory is empty, so the search finds nothing, and ESC leaves the message.
        if (code == '7') {
            script += "key ENTER\n" + std::string(kNoFiles) + "key ESC\n";
        } else {
            // The name only serves to reach the list of target directories. That list must already
            // hold NEWDIR on row 18, right below the root, though the directory was made a few
            // prompts earlier.
            script += "type x.txt\nkey ENTER\n"
                      "expect 12 28 Select Rename To Directory\n"
                      "expect 18 4 C:\\NEWDIR \n"
                      "key ESC\n";
        }
        // A second start from the code prompt shows that the new entry lasts beyond the function
        // that made it. One ESC leaves the list, the next the directory prompt.
        const Outcome r = p.run(script + kCodePrompt + "type 7\n" + kListHelp +
                                "expect 18 4 C:\\NEWDIR \n"
                                "key ESC\nkey ESC\n" +
                                kCodePrompt + "key ESC\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(p.tree().is_dir("c/NEWDIR"));
    }
}

TEST(Acts, TheNewSizeShownIsTheSizeTheFileGets) {
    // The number is read up to the first character that is not a digit: 12ab gives 12, abc gives
    // 0. The blanks after the figure in shown catch letters of the typed text left in the field.
    struct Case {
        const char* typed;
        const char* shown;  // at row 23, column 48, with the cells after it
        bool go;            // through the second confirmation
        long size;
    } cases[] = {
        {"12ab", "12      ", true, 12},
        {"abc", "0       ", false, 13},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        Program p;
        // 13 bytes, the size expected again when the change is given up at the second
        // confirmation.
        p.tree().file("c/F.TXT", "hello world!!");
        // Only the 12ab case goes through the second confirmation, which is why the 12 at row 25
        // can be a fixed text. The other leaves with ESC there, before the file is touched.
        const Outcome r = p.run(to_file_name('6') + "type f.txt\nkey ENTER\n" +
                                "expect 12 29 Enter File Size In Bytes\n"
                                "type " + k.typed + "\nkey ENTER\n"
                                "key SPACE\n"
                                "expect 23 25 File Size Will Be:\n"
                                "expect 23 48 " + k.shown + "\n" +
                                (k.go ? "key SPACE\nexpect 25 48 12 \nkey SPACE\n" : "key ESC\n") +
                                kCodePrompt + "key ESC\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(p.tree().size("c/F.TXT"), k.size);
    }
}

TEST(Acts, AColourFileThatCannotBeReadEndsWithStatusOneAndTheReadsError) {
    // qvcfig.cfg is not there, so the error of that open is the stale one.
    Program p;
    p.tree().file("c/qvmcfig.cfg", std::string(100, ' '));
    const Outcome r = p.run("key ESC\n");
    EXPECT_EQ(r.status, 1);
    // A read that merely reaches the end of a file sets no error code. The message must therefore
    // say 0, not the code the failed open left behind.
    EXPECT_NE(r.err.find("Read Error qvcfig.cfg: Error 0\n"), std::string::npos) << r.err;
}

TEST(Acts, FilesNoTrashTakesAreExplainedOnceOnTheStandardError) {
    // tmpfs has no trash.
    struct ::statfs sf {};
    // The type is checked as well as the path, since /dev/shm may exist without being a tmpfs. On
    // such a machine the scenario is skipped, not failed.
    if (::statfs("/dev/shm", &sf) != 0 || sf.f_type != TMPFS_MAGIC)
        GTEST_SKIP() << "no tmpfs at /dev/shm to hold a drive without a trash";
    const support::TempDir shm("dirassist-acts", "/dev/shm");
    if (!shm.made()) GTEST_SKIP() << "no tmpfs at /dev/shm to hold a drive without a trash";
    const std::string d = shm.path();
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the program runs. Two files are needed to tell one explanation per run from one per
    // file.
    std::ofstream(d + "/X.TXT") << "x";
    std::ofstream(d + "/Y.TXT") << "y";
    Program p;
    // Maps drive D: to the tmpfs directory. The trash is not switched off here, unlike in the
    // other erase scenarios, because its absence is the point.
    p.env("DIRASSIST_DRIVE_D", d);
    const Outcome r = p.run(std::string(kCodePrompt) + "type 5\n" + kListHelp +
                            "key ESC\ntype d\nkey ENTER\n" + kListHelp +
                            "key ENTER\nkey PGDN\n"
                            "key ESC\nkey SPACE\n" +
                            centred(29, "Files Not Removed: 2 - Press A Key . . . .") +
                            "key SPACE\n" + kCodePrompt + "key ESC\n");
    // The result is taken down before the directory is removed, and the checks follow, so the
    // cleanup happens whether they hold or not.
    const bool x = fs::exists(d + "/X.TXT"), y = fs::exists(d + "/Y.TXT");
    fs::remove_all(d);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(x && y);
    EXPECT_EQ(count_of(r.err, "DIRASSIST_TRASH=off"), 1u) << r.err;
    // The blank after /dev/shm matters: the message must name the mount, not the temporary
    // directory below it.
    EXPECT_NE(r.err.find("dirassist: files on /dev/shm "), std::string::npos) << r.err;
}

// ---------------------------------------------------------------- figures and drawing

TEST(Acts, TheSpaceOfTheOverflowFilesIsCountedFileByFile) {
    Program p;
    big_directory(p, 320, 1);
    struct ::statvfs sv {};
    ASSERT_EQ(::statvfs(p.tree().path("c").c_str(), &sv), 0);
    // A file of one byte still takes a whole cluster, so the expected space is 320 clusters and
    // not 320 bytes: with 4096 bytes each, 1310720. The fragment size is used, or the block size
    // where that is 0, and a cluster counts as 32768 bytes at most.
    const unsigned long cluster = std::min<unsigned long>(sv.f_frsize ? sv.f_frsize : sv.f_bsize, 32768);
    char figure[16];
    // Right-aligned in nine places, as on the screen. Even at the largest cluster the figure,
    // 10485760, has only eight digits.
    std::snprintf(figure, sizeof figure, "%9lu", 320 * cluster);
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\nkey DOWN\nkey ENTER\nkey PGDN\n" +
                            "expect 13 27 PgUp , PgDn , or ESC To End\n"
                            "expect 29 66 " + figure + "\n"
                            "key ESC\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Acts, PgUpOnTheFirstPageOfALongListShowsTheLastPage) {
    Program p;
    big_directory(p, 320, 1);
    // Paging back from F000 wraps to the end of the list. That page starts at F289 and not near
    // F319, because the files beyond the list's rows are not shown.
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\nkey DOWN\nkey ENTER\nkey PGDN\n" +
                            "expect 17 4 F000 \n"
                            "key PGUP\n"
                            "expect 17 4 F289 \n"
                            "key ESC\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Acts, ALongCurrentDirectoryLeavesFilesFoundWhole) {
    Program p;
    p.tree().file("c/" + kDeep + "/A", "a");
    // The label starts at column 61 and the path at column 22, which leaves 61 - 22 = 39 cells.
    // The 47 characters of the directory have to be cut there, or they would overwrite the label,
    // which must still be whole back at the code prompt.
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\nkey DOWN 5\nkey ENTER\nkey PGDN\n" +
                            "expect 13 27 PgUp , PgDn , or ESC To End\n"
                            // 39 characters of the path, then the label whole
                            "expect 15 22 C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\Files Found:\n"
                            "key ESC\n" + kCodePrompt + "expect 15 61 Files Found:\nkey ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Acts, AnsweredQuestionsAndFailuresLeaveNothingBehind) {
    Program p;
    // As long as the question at row 13, which covers columns 19 to 62.
    const std::string blank44(44, ' ');
    // The second refusal lets NOTHERE stand, so creating SUB below it must fail for want of a
    // parent. The failure text starts at column 21 and has 40 characters; the two blanks behind
    // it, at columns 61 and 62, show that the end of the longer question is gone.
    const Outcome r = p.run(
        std::string(kCodePrompt) + "type 1\nkey ENTER\n" +
        "type nothere\nkey ENTER\n"
        "expect 13 19 Directory Not Found - Create ?   Y=Yes  N=No\n"
        "type n\n"
        "expect 12 27 Enter Directory, PGDN or ESC\n"
        "expect 13 19 " + blank44 + "\n"
        "type nothere\nkey ENTER\ntype n\n"
        "type sub\nkey ENTER\ntype y\n"
        "expect 13 21 Unable To Create Directory - Press A Key  \n"
        "key SPACE\nkey ESC\nkey ESC\nkey ESC\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Acts, TheSubDirectoryFieldKeepsNoTailOfLongerLevels) {
    // The levels below WORK take 29 characters; ESC at the file name gives
    // the field back empty for the next level.
    Program p;
    p.tree().dir("c/WORK/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDD");
    // Each level is an item of its own, so five Downs pass WORK and the levels between and reach
    // DDDD. The blanks expected at row 7 span the field, so a leftover of the long path would be
    // seen.
    const Outcome r = p.run(std::string(kCodePrompt) + "type 7\nkey DOWN 5\nkey ENTER\nkey ENTER 6\n" +
                            "expect 7 30 AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDD\n"
                            "key ESC\n"
                            "expect 12 28 Enter Sub Directory or ESC\n"
                            "expect 7 30                               \n"
                            "key ESC\nkey ESC\nkey ESC\n" + kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// The pixels of text row `row` (1-based) from a dump of the screen.
std::string pixel_row(const Program& p, const std::string& dump, int row) {
    const std::string all = p.tree().read("run/" + dump);
    // One byte per pixel, 640 to a line, 16 lines to a text row: row 28 is the 10240 bytes from
    // 276480 on. A missing or short dump gives an empty string.
    return all.size() >= 640u * 16 * row ? all.substr(640u * 16 * (row - 1), 640u * 16) : "";
}

TEST(Acts, NoFrameOfUnableToOpenStaysOnTheScreen) {
    Program p;
    // The two dumps are taken at the same prompt, before and after the failure, so they should
    // agree. The helper's own code prompt is cut off its front because the script has already
    // passed it before the first dump.
    const Outcome r = p.run(std::string(kCodePrompt) + "pixels " + p.tree().path("run/before") + "\n" +
                            to_missing_directory('6').substr(std::strlen(kCodePrompt)) +
                            "type x.txt\nkey ENTER\ntype 5\nkey ENTER\nkey SPACE\n"
                            "expect 27 20 Unable To Open\n"
                            "key SPACE\n" +
                            kCodePrompt + "pixels " + p.tree().path("run/after") + "\nkey ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string before = pixel_row(p, "before", 28), after = pixel_row(p, "after", 28);
    // Two missing dumps would be equal as well, so an empty one must fail first.
    ASSERT_FALSE(before.empty());
    // Compared as a plain truth value, so a failure does not print thousands of raw bytes.
    EXPECT_TRUE(before == after);
    EXPECT_FALSE(p.tree().exists("c/X.TXT"));
}

TEST(Acts, AMarkOnALongPathStaysWhenThePageIsDrawnAgain) {
    // 43 characters of directory and a 3-character name: 47, no room for
    // the mark inside the row.
    Program p;
    p.env("DIRASSIST_TRASH", "off");
    p.tree().file("c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEE/ABC", "1");
    p.tree().file("c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEE/ABD", "2");
    // The path fills columns 4 to 50 of the row, so the mark is expected from column 51 on, a
    // blank and three stars. It is looked for twice, since drawing the page again could wipe what
    // lies outside the row's own text.
    const Outcome r = p.run(std::string(kCodePrompt) + "type 5\nkey DOWN 5\nkey ENTER\nkey PGDN\n" +
                            "expect 13 15 ESC All-Enter To Select-F2 Unmark-Up/Down-PgUp/PgDn\n"
                            "key ENTER\n"
                            "expect 17 51  ***\n"
                            "key DOWN\n"  // past the last line: the first page again
                            "expect 17 51  ***\n"
                            "key ESC\nkey SPACE\n" +
                            kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEE/ABC"));
    // ABD was never marked; its survival shows that the erase went by the marks and not by the
    // whole list.
    EXPECT_TRUE(p.tree().exists("c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEE/ABD"));
}

TEST(Acts, TheScanNamesOnlyDirectoriesWhoseSubdirectoriesWentUnread) {
    for (const bool with_subs : {false, true}) {
        SCOPED_TRACE(with_subs ? "every directory has one below" : "none has one below");
        Program p;
        // One directory more than the 75 of a level whose subdirectories are read. Without a
        // subdirectory the 76th loses nothing, so only the tree with S below each may bring the
        // message.
        for (int i = 0; i < 76; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, with_subs ? "c/D%02d/S" : "c/D%02d", i);
            p.tree().dir(name);
        }
        // The scan runs at the start, so leaving at once is enough to get its messages.
        const Outcome r = p.run("key ESC\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("listed without its subdirectories") != std::string::npos,
                  with_subs)
            << r.err;
        if (with_subs) {
            EXPECT_NE(r.err.find(" 1 directory beyond 75 on one level is listed"), std::string::npos) << r.err;
        }
    }
}

// ---------------------------------------------------------------- directories not writable

TEST(Acts, ADirectoryTheUserCannotWriteIsListedAndRefusesChanges) {
    Program p;
    p.env("DIRASSIST_TRASH", "off");
    p.tree().file("c/SHARED/DOC.TXT", "doc");
    p.tree().dir("c/SHARED/SUB");
    // Made here so that it can take the copy of the program and pass to the other user with the
    // rest of the tree.
    p.tree().dir("run");
    // Write permission does not bind the superuser, so without a change of user the refusals
    // expected below would not come.
    if (::geteuid() == 0) {
        // The superuser may write anything: the program runs as nobody, in
        // a tree that is theirs, from a copy of its own there (the build
        // tree may lie below a directory nobody cannot enter: /root, a
        // home of mode 0700, a clone in a private temporary directory).
        const uid_t nobody = 65534;
        std::error_code ec;
        const std::string copy = p.tree().path("run/dirassist");
        fs::copy_file(DIRASSIST_BINARY, copy, fs::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << ec.message();
        ::chmod(copy.c_str(), 0755);
        ::chown(p.tree().path().c_str(), nobody, nobody);
        // Runs after the copy is made, so the copy changes hands too, and before SHARED loses its
        // write permission. lchown changes a link itself and not what it points to.
        for (auto it = fs::recursive_directory_iterator(p.tree().path(), ec);
             !ec && it != fs::end(it); it.increment(ec))
            ::lchown(it->path().c_str(), nobody, nobody);
        // To reach the tree, the other user needs search permission on the directories above it.
        // One that denies it would make the program fail for a reason that has nothing to do with
        // the scenario, hence the skip.
        for (fs::path up = fs::path(p.tree().path()).parent_path(); up != up.root_path(); up = up.parent_path()) {
            struct ::stat st;
            if (::stat(up.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH))
                GTEST_SKIP() << "not run: nobody cannot enter " << up << ", where the test's tree lies";
        }
        p.binary(copy);
        p.as_user(nobody, nobody);
    }
    // Comes last, when the contents are in place. Even the owner may then only read and enter
    // SHARED: no entry can be added to it or removed from it, though DOC.TXT itself stays
    // readable.
    p.tree().chmod("c/SHARED", 0555);
    // One run tries the listing, a new directory, an erase and the removal of a directory in turn.
    // The listing must work and the other three must fail with their own messages, each leading
    // back to the code prompt so that the next can start.
    const Outcome r = p.run(
        std::string(kCodePrompt) + "type 7\n" + kListHelp + "expect 18 4 C:\\SHARED \n" +
        "key DOWN\nkey ENTER\nkey PGDN\n"
        "expect 17 4 DOC.TXT \n"
        "key ESC\n" +
        kCodePrompt + "type 1\nkey ENTER\ntype shared\nkey ENTER\ntype new\nkey ENTER\ntype y\n"
        "expect 13 21 Unable To Create Directory - Press A Key\n"
        "key SPACE\nkey ESC\nkey ESC\nkey ESC\n" +
        kCodePrompt + "type 5\nkey DOWN\nkey ENTER\nkey PGDN\nkey ESC\nkey SPACE\n" +
        centred(29, "Files Not Removed: 1 - Press A Key . . . .") + "key SPACE\n" +
        kCodePrompt + "type 4\nkey DOWN 2\nkey ENTER\nkey ENTER 3\n" +
        "expect 20 34 C:\\SHARED\\SUB\n"
        "key SPACE\n"
        "expect 23 27 Error - : Permission denied\n"
        "expect 24 24 *** Couldn't Remove Directory ***\n"
        "key SPACE\n" +
        kCodePrompt + "key ESC\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The disk must agree with the refusals: the file is unchanged, NEW was not made and SUB is
    // still there.
    EXPECT_EQ(p.tree().read("c/SHARED/DOC.TXT"), "doc");
    EXPECT_FALSE(p.tree().exists("c/SHARED/NEW"));
    EXPECT_TRUE(p.tree().is_dir("c/SHARED/SUB"));
}

}  // namespace
