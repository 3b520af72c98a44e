// SPDX-License-Identifier: MIT
// The real program, headless, with the host changing the drive while it
// runs: directories made, removed and renamed on the host show in the
// directory list after the next loop top, and a pick of a directory that
// went meanwhile fails as the pick of a missing directory does.
//
// The change is made while the program stands still: the script dumps the
// screen to a named pipe, which blocks the program until the test has read
// it, and then to a second one, which the test opens only after the change.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "program/run.h"

namespace {

using runtest::Outcome;
using runtest::Program;
using runtest::kCodePrompt;
using runtest::kListHelp;
namespace fs = std::filesystem;


#define NEEDS_INOTIFY() \
    if (!dostest::inotify_works()) GTEST_SKIP() << "inotify is not available here: the watch cannot be tested"

// Reads a pipe to its end; the screen the program showed.
std::string drain(const std::string& pipe) {
    std::string text;
    int fd = ::open(pipe.c_str(), O_RDONLY);
    if (fd < 0) return text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Runs the script; at each HOLD the program is held while the next of
// `changes` runs on the host. Gives the outcome; `held` gets the screen at
// each hold.
Outcome run_with_host_changes(Program& p, std::string script,
                              const std::vector<std::function<void()>>& changes,
                              std::vector<std::string>* held = nullptr) {
    p.tree().dir("pipes");
    std::vector<std::pair<std::string, std::string>> pipes;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::string a = p.tree().path("pipes/a" + std::to_string(i));
        const std::string b = p.tree().path("pipes/b" + std::to_string(i));
        ::mkfifo(a.c_str(), 0600);
        ::mkfifo(b.c_str(), 0600);
        const std::string hold = "HOLD\n";
        script.replace(script.find(hold), hold.size(), "screen " + a + "\nscreen " + b + "\n");
        pipes.emplace_back(a, b);
    }
    std::promise<std::vector<std::string>> seen;
    auto done = seen.get_future();
    std::thread host([&changes, pipes, &seen] {
        std::vector<std::string> screens;
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            screens.push_back(drain(pipes[i].first));
            changes[i]();
            drain(pipes[i].second);
        }
        seen.set_value(screens);
    });
    Outcome r = p.run(script);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        host.detach();  // the program never reached a hold: the outcome says why
        ADD_FAILURE() << "the program did not reach every hold: " << r.err;
        return r;
    }
    host.join();
    if (held) *held = done.get();
    return r;
}

// How many times the list of C: was built: a full list is noted on the
// host's error stream at every build.
std::size_t builds_of_a_full_list(const Outcome& r) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = r.err.find("directory list of C: is full", at)) != std::string::npos; ++at) ++n;
    return n;
}

}  // namespace

// Changes made while the program waits at the function-code prompt (where a
// user spends the time) show in the very next list; before, only the list of
// the round after was right, and a pick of the stale C:\OLD made it again.
TEST(HostChanges, TheListIsBuiltAgainBeforeItIsShown) {
    NEEDS_INOTIFY();
    Program p;
    p.tree().dir("c/KEEP");
    p.tree().dir("c/OLD");
    p.tree().dir("c/REN");
    std::vector<std::string> held;
    const Outcome r = run_with_host_changes(
        p,
        std::string(kCodePrompt) + "HOLD\n" +
            // Asked for at once, the list is what the host holds now...
            "type 7\n" + kListHelp +
            "expect 17 4 C:\\ \nexpect 18 4 C:\\KEEP \nexpect 19 4 C:\\MOVED \n"
            "expect 20 4 C:\\NEW \nexpect 21 4 C:\\NEW\\DEEP \n"
            "key ESC\n"
            "expect 12 23 Enter Drive, Such As C:, PGDN or ESC\n"
            "key ESC\n" +
            // ...and so it stays.
            kCodePrompt + "type 7\n" + kListHelp +
            "expect 17 4 C:\\ \nexpect 18 4 C:\\KEEP \nexpect 19 4 C:\\MOVED \n"
            "expect 20 4 C:\\NEW \nexpect 21 4 C:\\NEW\\DEEP \n"
            "key ESC\nkey ESC\n" + kCodePrompt + "key ESC\n",
        {[&] {
            p.tree().dir("c/NEW/DEEP");
            fs::remove(p.tree().path("c/OLD"));
            fs::rename(p.tree().path("c/REN"), p.tree().path("c/MOVED"));
        }},
        &held);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(held[0].find("Enter Function Code or ESC To Terminate"), std::string::npos) << held[0];
}

// A full list (the root and 190 of 191 directories): files coming and going
// and a directory made below the one the list had no room for bring no
// rebuild; a directory made below the 191st of the list does.
TEST(HostChanges, OnlyChangesToTheListsDirectoriesBringARebuild) {
    NEEDS_INOTIFY();
    Program p;
    for (int i = 1; i <= 191; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "c/D%03d", i);
        p.tree().dir(name);
    }
    p.tree().file("c/D005/OLD.TXT", "o");
    const std::string round = "type 9\n" + std::string(kCodePrompt);  // a code that is none: to the loop top
    const Outcome r = run_with_host_changes(
        p, std::string(kCodePrompt) + "HOLD\n" + round + "HOLD\n" + round + "key ESC\n",
        {[&] {
             p.tree().file("c/D190/NEW.TXT", "n");
             fs::remove(p.tree().path("c/D005/OLD.TXT"));
             p.tree().dir("c/D191/NEW");
         },
         [&] { p.tree().dir("c/D190/NEW"); }});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(builds_of_a_full_list(r), 2u) << r.err;  // at start-up and after the second change
}

// The list on show while a picked directory goes on the host: the pick
// fails as the pick of a directory that is not there does.
TEST(HostChanges, APickOfADirectoryThatWentMeanwhile) {
    NEEDS_INOTIFY();
    Program p;
    p.tree().file("c/GONE/G.TXT", "g");
    p.tree().dir("c/KEEP");
    const Outcome r = run_with_host_changes(
        p,
        std::string(kCodePrompt) + "type 7\n" + kListHelp + "expect 18 4 C:\\GONE \n" + "HOLD\n" +
            "key DOWN\nkey ENTER\nkey ENTER\nkey ENTER\n"
            "expect 13 19 Directory Not Found - Create ?\n"
            "type n\n"
            "expect 12 27 Enter Directory, PGDN or ESC\n"
            "key ESC\nkey ESC\n" +
            // The next list is built again before it is shown, without it.
            kCodePrompt + "type 7\n" + kListHelp + "expect 18 4 C:\\KEEP \n" +
            "key ESC\nkey ESC\n" + kCodePrompt + "key ESC\n",
        {[&] { fs::remove_all(p.tree().path("c/GONE")); }});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(p.tree().exists("c/GONE"));
}

// A directory made on the host while the program waits at the file-name
// prompt of "8=File Rename" is in the list of rename targets that follows,
// and the file moves there; one removed meanwhile is not offered.
TEST(HostChanges, TheRenameTargetListIsUpToDate) {
    NEEDS_INOTIFY();
    Program p;
    p.tree().file("c/A.TXT", "a");
    p.tree().dir("c/OLD");
    const Outcome r = run_with_host_changes(
        p,
        std::string(kCodePrompt) + "type 8\n" + kListHelp +
            "key ENTER\nkey ENTER\nkey ENTER\nkey ENTER\n"
            "expect 12 21 Enter From File Name , Wild Cards or ESC\n"
            "HOLD\n"
            "type a.txt\nkey ENTER\n"
            "expect 12 28 Select Rename To Directory\n"
            "expect 17 4 C:\\ \nexpect 18 4 C:\\TARGET \nexpect 19 4        \n"
            "key DOWN\nkey ENTER\n"
            "expect 12 25 Enter Rename To File Name or ESC\n"
            "type b.txt\nkey ENTER\n"
            "expect 22 19 Press Any Key To Continue - ESC To Terminate\n"
            "key SPACE\n"
            "expect 25 20 File Has Been Renamed . . . .\n"
            "key SPACE\n" +
            kCodePrompt + "key ESC\n",
        {[&] {
            p.tree().dir("c/TARGET");
            fs::remove(p.tree().path("c/OLD"));
        }});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.tree().read("c/TARGET/B.TXT"), "a");
}

// At the end of the run the watch's inotify instance goes in flight on a
// local socket, and the kernel's collector drops its last reference. The
// process's own descriptor of it is closed before the sockets: closed after
// them, the collector could drop its reference first, and the process's
// close would then be the last one and wait out the instance's teardown.
TEST(HostChanges, TheWatchIsLetGoBeforeItsSocketsAtTheEnd) {
    NEEDS_INOTIFY();
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "not run: strace is not installed";
    Program p;
    p.tree().dir("c/A/B");
    const std::string log = p.tree().path("strace.log");
    p.wrapped_in({"strace", "-f", "-y", "-qq", "-e", "trace=sendmsg,close", "-o", log});
    const Outcome r = p.run("key ESC\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(p.tree().read("strace.log"));
    bool sent = false;
    std::string first_close;
    for (std::string line; std::getline(in, line) && first_close.empty();) {
        if (line.find("sendmsg(") != std::string::npos && line.find("SCM_RIGHTS") != std::string::npos &&
            line.find("anon_inode:inotify") != std::string::npos && line.find(" = 1") != std::string::npos)
            sent = true;
        else if (sent && line.find("close(") != std::string::npos)
            first_close = line;
    }
    ASSERT_TRUE(sent) << "the instance was not sent in flight:\n" << p.tree().read("strace.log");
    EXPECT_NE(first_close.find("anon_inode:inotify"), std::string::npos)
        << "closed first after sending: " << first_close;
}
