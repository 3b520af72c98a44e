// The real program, headless, on host names in code page 437: what the
// lists show, and that a typed name with such characters reaches its file
// or makes one under the UTF-8 name.
#include <gtest/gtest.h>

#include <string>

#include "program/run.h"

namespace {

using runtest::Outcome;
using runtest::Program;

const char* kCodePrompt = "expect 12 21 Enter Function Code or ESC To Terminate\n";
const char* kListHelp = "expect 29 12 Use Up/Down/Right/Left Arrows or Pgup/Pgdn - Enter or ESC\n";
// From the function code to the file-name prompt with the root picked.
std::string to_file_name(char code) {
    return std::string(kCodePrompt) + "type " + code + "\n" + kListHelp +
           "key ENTER\nkey ENTER\nkey ENTER\nkey ENTER\n"
           "expect 12 21 Enter From File Name , Wild Cards or ESC\n";
}

}  // namespace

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
        "expect 12 35 C:\\TéSTé.TXT\n"  // as the program shows it: its own upper case is ASCII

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
