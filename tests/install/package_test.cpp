// SPDX-License-Identifier: MIT
// The Debian package: what CPack makes of this build tree holds the
// installed files, depends on what the program needs and only recommends
// SDL, passes lintian, carries a machine-readable copyright file and the
// news as its changelog, installs on a clean Debian 12, and is the same
// bytes when ./dev package makes it twice from one commit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "install/command.h"

namespace {

using installtest::run;
using installtest::slurp;
namespace fs = std::filesystem;

// The .deb in DIR (empty when there is none).
std::string deb_in(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".deb") return e.path().string();
    return "";
}

// The package of this build tree, unpacked. Under CTest it is made once for
// all of these tests, by the step PackageMade in the directory that
// DIRASSIST_PACKAGE_MADE names; this program run alone makes its own.
struct Made {
    dostest::Tree tree;
    installtest::Result cpack;
    std::string deb, root_dir;
    const std::string& root() const { return root_dir; }
};
const Made& made() {
    static Made* m = [] {
        auto* p = new Made;
        if (const char* at = std::getenv("DIRASSIST_PACKAGE_MADE")) {
            p->deb = deb_in(std::string(at) + "/out");
            p->root_dir = std::string(at) + "/root";
            if (p->deb.empty()) p->cpack.err = std::string("the step PackageMade left no .deb in ") + at + "/out";
            return p;
        }
        p->cpack = run({DIRASSIST_CPACK, "-G", "DEB", "--config", DIRASSIST_BUILD_DIR "/CPackConfig.cmake", "-B",
                        p->tree.path("out")});
        p->deb = deb_in(p->tree.path("out"));
        p->root_dir = p->tree.path("root");
        if (!p->deb.empty()) run({"dpkg-deb", "-x", p->deb, p->root_dir});
        return p;
    }();
    return *m;
}
#define ASSERT_MADE()                                                  \
    ASSERT_FALSE(made().deb.empty()) << made().cpack.out << made().cpack.err

std::string field(const std::string& deb, const std::string& name) {
    std::string v = run({"dpkg-deb", "-f", deb, name}).out;
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
}

// A sanitizer build's package is not the one shipped: its program is built
// without Debian's flags and depends on the sanitizers' run-time.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#define SKIP_IF_SANITIZED() \
    if (kSanitized) GTEST_SKIP() << "a sanitizer build's package is not the one shipped: ./dev test checks it"

bool have(const std::string& tool) { return run({"sh", "-c", "command -v \"$0\"", tool}).status == 0; }

std::string gunzip(const std::string& path) { return run({"gzip", "-dc", path}).out; }

TEST(Package, TheDebHoldsTheInstalledFilesDependsOnWhatTheProgramNeedsAndRunsUnpacked) {
    ASSERT_MADE();
    const std::string& deb = made().deb;
    EXPECT_NE(deb.find("dirassist_" + installtest::project_version() + "_"), std::string::npos) << deb;

    // Its contents: the installed files under /usr.
    const auto listing = run({"dpkg-deb", "-c", deb});
    ASSERT_EQ(listing.status, 0) << listing.err;
    std::set<std::string> files;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);)
        if (line[0] != 'd') files.insert(line.substr(line.find("./usr/") + 6));
    EXPECT_EQ(files, installtest::kInstalled) << listing.out;

    // Dependencies as dpkg-shlibdeps found them in the program's links, and
    // the libraries the terminal and the shots load when first needed. SDL,
    // loaded only when the window opens, is recommended, never required.
    const std::string depends = field(deb, "Depends");
    for (const char* lib : {"libc6 (>= ", "libncursesw6 (>= ", "libpng16-16 (>= "})
        EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in " << depends;
    EXPECT_EQ(depends.find("sdl"), std::string::npos) << depends;
    EXPECT_EQ(field(deb, "Recommends").rfind("libsdl2-2.0-0 (>= ", 0), 0u) << field(deb, "Recommends");
    EXPECT_EQ(field(deb, "Package"), "dirassist");
    // The description names all three displays.
    const std::string description = field(deb, "Description");
    for (const char* display : {"window", "terminal", "script", "80 x 30", "80 x 24"})
        EXPECT_NE(description.find(display), std::string::npos) << display;

    // Unpacked into an empty root, the program runs from there.
    const std::string bin = made().root() + "/usr/bin/dirassist";
    EXPECT_EQ(run({bin, "--version"}).out, installtest::version_text());
    dostest::Tree run_tree;
    const auto r = installtest::main_screen_run(bin, run_tree);
    EXPECT_EQ(r.status, 0) << r.err;
}

// lintian, as a distribution runs it, finds no error and no warning, nor the
// hardening and stripping notes (the program is built with dpkg-buildflags
// and its .comment section is left out).
TEST(Package, LintianFindsNoErrorOrWarning) {
    SKIP_IF_SANITIZED();
    if (!have("lintian")) GTEST_SKIP() << "lintian is not installed (apt-get install lintian): the package is not linted";
    ASSERT_MADE();
    const auto r = run({"lintian", "-EvI", "--pedantic", "--allow-root", made().deb});
    std::string found;
    std::istringstream lines(r.out + r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0 ||
            line.find("hardening-no-") != std::string::npos ||
            line.find("binary-has-unneeded-section") != std::string::npos)
            found += line + "\n";
    EXPECT_EQ(found, "") << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// The paragraphs of a DEP-5 file, each as its fields (continuation lines
// joined with newlines).
std::vector<std::map<std::string, std::string>> paragraphs(const std::string& text) {
    std::vector<std::map<std::string, std::string>> out(1);
    std::string last;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            if (!out.back().empty()) out.emplace_back();
        } else if (line[0] == ' ') {
            out.back()[last] += "\n" + line.substr(1);
        } else {
            last = line.substr(0, line.find(':'));
            out.back()[last] = line.substr(line.find(':') + 1 + (line.find(": ") == line.find(':')));
        }
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

// The copyright file is in the machine-readable form: its own paragraph
// first, then one for the whole source under the MIT licence with the
// LICENSE file's copyright line and text, one for the glyphs the build takes
// from the console-setup fonts, and the text of every licence named.
TEST(Package, TheCopyrightFileIsMachineReadableAndMatchesTheLicense) {
    ASSERT_MADE();
    const std::string text = slurp(made().root() + "/usr/share/doc/dirassist/copyright");
    const auto paras = paragraphs(text);
    ASSERT_GE(paras.size(), 3u) << text;
    EXPECT_EQ(paras[0].at("Format"), "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(paras[0].at("Upstream-Name"), "dirassist");

    const std::string license = slurp(DIRASSIST_SOURCE_DIR "/LICENSE");
    std::set<std::string> named, given;
    bool whole = false, fonts = false;
    for (const auto& p : paras) {
        if (p.count("Files")) {
            ASSERT_TRUE(p.count("Copyright") && p.count("License")) << p.at("Files");
            named.insert(p.at("License").substr(0, p.at("License").find('\n')));
            if (p.at("Files") == "*") {
                whole = true;
                EXPECT_EQ(p.at("License"), "MIT");
                EXPECT_NE(license.find("Copyright (c) " + p.at("Copyright") + "\n"), std::string::npos)
                    << p.at("Copyright");
            }
            if (p.at("License").find("console-setup") != std::string::npos) fonts = true;
        } else if (p.count("License")) {
            const std::string& l = p.at("License");
            given.insert(l.substr(0, l.find('\n')));
            if (l.rfind("MIT\n", 0) == 0) {
                // The same words as LICENSE, from "Permission" on, "." lines
                // standing for blank ones.
                std::string body = l.substr(4);
                for (std::size_t at; (at = body.find("\n.\n")) != std::string::npos;) body.replace(at, 3, "\n\n");
                EXPECT_NE(license.find(body), std::string::npos) << body;
            }
        }
    }
    EXPECT_TRUE(whole) << "no Files: * paragraph";
    EXPECT_TRUE(fonts) << "no paragraph for the console-setup glyphs";
    for (const auto& n : named) {
        if (n != "public-domain") {
            EXPECT_TRUE(given.count(n)) << "no text for the licence " << n;
        }
    }
}

// The changelog is NEWS.md in the form Debian's tools parse: its newest
// entry is this version, signed by the package's maintainer, with the
// items of the news.
TEST(Package, TheChangelogIsTheNewsInDebianFormAndTheManualPageIsCompressed) {
    ASSERT_MADE();
    const std::string doc = made().root() + "/usr/share/doc/dirassist/";
    const std::string changelog = gunzip(doc + "changelog.gz");
    dostest::Tree t;
    t.file("changelog", changelog);
    const auto parse = [&](const char* f) {
        std::string v = run({"dpkg-parsechangelog", "-l", t.path("changelog"), "-S", f}).out;
        return v.substr(0, v.find_last_not_of('\n') + 1);
    };
    EXPECT_EQ(parse("Version"), installtest::project_version()) << changelog;
    EXPECT_EQ(parse("Maintainer"), field(made().deb, "Maintainer"));
    const std::string news = slurp(DIRASSIST_SOURCE_DIR "/NEWS.md");
    const std::string heading = "\n## " + installtest::project_version() + " (";
    ASSERT_NE(news.find(heading), std::string::npos) << "NEWS.md has no section for this version";
    std::istringstream items(news.substr(news.find(heading) + 1));
    std::string line;
    std::getline(items, line);
    while (std::getline(items, line) && line.rfind("## ", 0) != 0) {
        if (line.rfind("- ", 0) == 0) {
            EXPECT_NE(changelog.find("  * " + line.substr(2) + "\n"), std::string::npos) << line;
        }
    }
    // Both compressed at the most, with no name or time in the header.
    for (const std::string& gz : {doc + "changelog.gz", made().root() + "/usr/share/man/man1/dirassist.1.gz"}) {
        const std::string bytes = slurp(gz);
        ASSERT_GE(bytes.size(), 10u) << gz;
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << gz << ": a time in the header";
        EXPECT_EQ(bytes[3] & 0x08, 0) << gz << ": a name in the header";
        EXPECT_EQ(bytes[8], 2) << gz << ": not compressed at the most";
    }
}

// The maintainer comes from DEBFULLNAME and DEBEMAIL as Debian's tools take
// them, else it is the documented default; the configure step's script
// (run alone here) writes it where ./dev package reads it.
TEST(Package, TheMaintainerIsTakenFromDebfullnameAndDebemailElseTheDefault) {
    const std::string fallback = "The dirassist developers <dirassist@example.org>";
    const struct {
        const char* name;
        const char* mail;
        std::string maintainer;
    } cases[] = {
        {nullptr, nullptr, fallback},
        {"Ada Tester", "ada@example.net", "Ada Tester <ada@example.net>"},
        {nullptr, "Ada Tester <ada@example.net>", "Ada Tester <ada@example.net>"},
        {"Bea Other", "Ada Tester <ada@example.net>", "Bea Other <ada@example.net>"},
        {"Ada Tester", nullptr, fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maintainer + (c.name ? std::string(" name ") + c.name : "") +
                     (c.mail ? std::string(" mail ") + c.mail : ""));
        dostest::Tree t;
        const auto r = run({DIRASSIST_CMAKE, "-Ddist_dir=" + t.path("b/dist"), "-P",
                            DIRASSIST_SOURCE_DIR "/tools/maintainer.cmake"},
                           {{"DEBFULLNAME", c.name ? std::optional<std::string>(c.name) : std::nullopt},
                            {"DEBEMAIL", c.mail ? std::optional<std::string>(c.mail) : std::nullopt}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(slurp(t.path("b/dist/maintainer")), c.maintainer + "\n");
        EXPECT_NE(r.out.find("Package maintainer: " + c.maintainer), std::string::npos) << r.out;
    }
}

// ./dev package twice on one commit, in the same place at different times,
// makes the same bytes: every time in the package is the last commit's.
TEST(Package, DevPackageMakesTheSameDebTwiceFromOneCommit) {
    if (run({"git", "-C", DIRASSIST_SOURCE_DIR, "rev-parse", "HEAD"}).status != 0)
        GTEST_SKIP() << "the source is not a git checkout: ./dev package has no commit to take the time from";
    const std::string commit_time = run({"git", "-C", DIRASSIST_SOURCE_DIR, "log", "-1", "--format=%cd",
                                         "--date=format-local:%Y-%m-%d %H:%M"},
                                        {{"TZ", "UTC"}})
                                        .out.substr(0, 16);
    dostest::Tree t;
    const std::string dir = t.path("b");
    std::vector<std::string> sums;
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(dir);
        const auto r = run({DIRASSIST_SOURCE_DIR "/dev", "package"},
                           {{"DEV_BUILD_DIR", dir}, {"SOURCE_DATE_EPOCH", std::nullopt}, {"CI", std::nullopt}});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.err.find("dev: SOURCE_DATE_EPOCH="), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("dev: maintainer "), std::string::npos) << r.err;
        const std::string deb = deb_in(dir);
        ASSERT_FALSE(deb.empty()) << r.out;
        const auto sum = run({"sha256sum", deb});
        sums.push_back(sum.out.substr(0, 64));
        // Every file's time is the commit's.
        std::istringstream lines(run({"dpkg-deb", "-c", deb}, {{"TZ", "UTC"}}).out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.find(" " + commit_time + " "), std::string::npos) << line;
    }
    EXPECT_EQ(sums[0], sums[1]);
}

// On a clean Debian 12 (debootstrap's minbase), apt installs the package
// with what it depends on and no SDL; with recommendations on, SDL would
// come too. The program then runs there.
TEST(Package, ACleanDebian12InstallsItWithoutSdlUnlessRecommendsAreOn) {
    SKIP_IF_SANITIZED();
    if (::geteuid() != 0) GTEST_SKIP() << "a chroot needs root: the clean Debian 12 install is not tried";
    if (!have("debootstrap")) GTEST_SKIP() << "debootstrap is not installed (apt-get install debootstrap)";
    ASSERT_MADE();
    // The clean system is made once and kept in the build tree; each run
    // installs into a copy of it.
    const std::string base = DIRASSIST_BUILD_DIR "/test-chroot/bookworm";
    if (!fs::exists(base + "/etc/debian_version")) {
        const std::string fresh = base + ".new";
        fs::remove_all(fresh);
        fs::create_directories(fresh);
        const auto r = run({"debootstrap", "--variant=minbase", "bookworm", fresh, "http://deb.debian.org/debian"});
        if (r.status != 0) {
            fs::remove_all(fresh);
            GTEST_SKIP() << "debootstrap could not make a Debian 12 (no way to the Debian mirror?): "
                         << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0) << r.err;
        }
        fs::rename(fresh, base);
    }
    dostest::Tree t;
    const std::string root = t.path("root");
    ASSERT_EQ(run({"cp", "-a", base, root}).status, 0);
    fs::copy_file(made().deb, root + "/tmp/dirassist.deb");
    const auto in_root = [&](const std::string& script) {
        return run({"chroot", root, "/usr/bin/env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
                    "DEBIAN_FRONTEND=noninteractive", "/bin/sh", "-c", script});
    };
    const auto update = in_root("apt-get update -q");
    if (update.status != 0) GTEST_SKIP() << "apt in the clean Debian 12 reaches no mirror: " << update.err;
    const auto with = in_root("apt-get install -s -o APT::Install-Recommends=true /tmp/dirassist.deb");
    EXPECT_NE(with.out.find("Inst libsdl2-2.0-0 "), std::string::npos) << with.out;
    const auto install = in_root("apt-get install -y -q -o APT::Install-Recommends=false /tmp/dirassist.deb");
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    const auto sdl = in_root("dpkg-query -W -f='${Status}\\n' libsdl2-2.0-0");
    EXPECT_EQ(sdl.out.find("ok installed"), std::string::npos) << sdl.out;
    EXPECT_EQ(in_root("dirassist --version").out, installtest::version_text());
    const auto run_there =
        in_root("mkdir -p /tmp/start && printf 'expect 12 21 Enter Function Code or ESC To Terminate\\n"
                "key ESC\\n' > /tmp/script && DIRASSIST_TRASH=off dirassist --script /tmp/script /tmp/start");
    EXPECT_EQ(run_there.status, 0) << run_there.err;
}

}  // namespace
