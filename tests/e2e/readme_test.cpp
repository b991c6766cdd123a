// Help > ReadMe... at the real program: found beside the program (a build
// tree) and under share/doc (an installation), handed to the desktop's
// opener when a graphical viewer for text is registered behind it, or shown
// in the program's own window where there is none.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

namespace fs = std::filesystem;

// A program whose PATH holds only `bin`: with an opener that records what it
// is given, or (`withOpener` false) with no opener at all, as on a desktop
// without xdg-utils.
class ReadmeProgram {
public:
    explicit ReadmeProgram(bool withOpener) {
        program.setSetting("AutoConnect", "0");
        fs::create_directories(bin());
        if (withOpener) {
            std::ofstream opener(bin() / "xdg-open");
            // What it found of the environment first: the test waits for
            // the opened file.
            opener << "#!/bin/sh\nprintf '%s' \"${QT_XCB_NO_MITSHM-unset}\" > '"
                   << openerMitshm().string() << "'\nprintf '%s\\n' \"$@\" >> '"
                   << opened().string() << "'\n";
            opener.close();
            fs::permissions(bin() / "xdg-open", fs::perms::owner_all);
        }
        program.setEnvironment("PATH", bin().string());
        // The desktop's entries are the test's alone.
        program.setEnvironment("XDG_DATA_HOME", (program.scratch() / "data").string());
        program.setEnvironment("XDG_DATA_DIRS", (program.scratch() / "none").string());
        program.setEnvironment("BROWSER", std::nullopt);
        program.setEnvironment("DEFAULT_BROWSER", std::nullopt);
    }

    fs::path bin() const { return program.scratch() / "opener"; }

    // Registers "viewer.desktop" as the desktop's program for text/plain, as
    // xdg-mime reports it: run in a terminal or not, its program there or not.
    void registerViewer(bool terminal, bool programThere = true) {
        script("xdg-mime", "[ \"$*\" = 'query default text/plain' ] && echo viewer.desktop\n");
        const fs::path apps = program.scratch() / "data" / "applications";
        fs::create_directories(apps);
        std::ofstream(apps / "viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %U\nTerminal="
            << (terminal ? "true" : "false") << "\nMimeType=text/plain;\n";
        if (programThere) {
            script("viewer", "exit 0\n");
        } else {
            fs::remove(bin() / "viewer");
        }
    }
    void script(const std::string& name, const std::string& body) const {
        std::ofstream(bin() / name) << "#!/bin/sh\n" << body;
        fs::permissions(bin() / name, fs::perms::owner_all);
    }
    fs::path opened() const { return program.scratch() / "opened.txt"; }
    // What the opener found of the X shared-memory switch the program sets
    // for its own connection only.
    fs::path openerMitshm() const { return program.scratch() / "mitshm.txt"; }
    std::string openedText() const {
        std::ifstream in(opened());
        std::string line;
        std::getline(in, line);
        return line;
    }
    // Lays the read-me out as an installation does: bin/ and
    // share/doc/veltrascope/ side by side, nothing beside the program.
    fs::path installReadme() const {
        const fs::path doc = program.scratch() / "share" / "doc" / "veltrascope";
        fs::create_directories(doc);
        fs::rename(program.programDir() / "readme.txt", doc / "readme.txt");
        return doc / "readme.txt";
    }
    void chooseReadMe() {
        Shell("xdotool windowactivate --sync " + program.window() +
              " key --clearmodifiers alt+h r");
    }
    std::string readmeWindow() const {
        return Shell("xdotool search --all --onlyvisible --pid " + std::to_string(program.pid()) +
                     " --name '^readme\\.txt — Veltra Scope$' 2>/dev/null | head -n1");
    }

    Program program;
};

TEST(ProgramReadme, TheDesktopOpenerGetsTheReadmeBesideTheProgramElseTheInstalledOne) {
    ReadmeProgram p(true);
    p.registerViewer(false);
    ASSERT_TRUE(p.program.start());
    ASSERT_TRUE(fs::exists(p.program.programDir() / "readme.txt"));
    p.chooseReadMe();
    ASSERT_TRUE(WaitUntil([&] { return !p.openedText().empty(); }));
    EXPECT_EQ(p.openedText(), "file://" + (p.program.programDir() / "readme.txt").string());
    std::ifstream mitshm(p.openerMitshm());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mitshm), {}), "unset")
        << "a program the desktop opens must not inherit the program's X settings";

    fs::remove(p.opened());
    const fs::path installed = p.installReadme();
    p.chooseReadMe();
    ASSERT_TRUE(WaitUntil([&] { return !p.openedText().empty(); }));
    EXPECT_EQ(p.openedText(), "file://" + installed.string());
    EXPECT_TRUE(p.readmeWindow().empty());
}

// xdg-open starts, then fails or shows nothing (it falls to a terminal
// program with no terminal to run in): the program's own window instead.
TEST(ProgramReadme, WithoutAGraphicalViewerBehindTheOpenerTheReadmeComesUpInAWindowOfItsOwn) {
    ReadmeProgram p(true);
    p.registerViewer(true);
    ASSERT_TRUE(p.program.start());
    p.chooseReadMe();
    ASSERT_TRUE(WaitUntil([&] { return !p.readmeWindow().empty(); }));
    EXPECT_TRUE(p.openedText().empty()) << "handed to the opener as well";
    Shell("xdotool windowactivate --sync " + p.readmeWindow() + " key --clearmodifiers Escape");
    ASSERT_TRUE(WaitUntil([&] { return p.readmeWindow().empty(); }));

    // A graphical entry whose program is not installed is no viewer either.
    p.registerViewer(false, false);
    p.chooseReadMe();
    ASSERT_TRUE(WaitUntil([&] { return !p.readmeWindow().empty(); }));
    EXPECT_TRUE(p.openedText().empty());

    // Nor is a desktop that names no program for text.
    Shell("xdotool windowactivate --sync " + p.readmeWindow() + " key --clearmodifiers Escape");
    ASSERT_TRUE(WaitUntil([&] { return p.readmeWindow().empty(); }));
    p.script("xdg-mime", "exit 0\n");
    p.chooseReadMe();
    ASSERT_TRUE(WaitUntil([&] { return !p.readmeWindow().empty(); }));
    EXPECT_TRUE(p.openedText().empty());
    EXPECT_TRUE(p.program.running());
}

// A desktop whose xdg-mime never answers: the program goes on serving the
// user meanwhile (the About box comes up before the read-me does), and after
// a while shows the read-me itself and ends the query.
TEST(ProgramReadme, AQueryThatHangsNeitherHoldsUpTheWindowNorKeepsTheReadmeAway) {
    ReadmeProgram p(true);
    p.script("xdg-mime", "echo $$ > '" + (p.program.scratch() / "query.pid").string() +
                             "'\nexec /bin/sleep 600\n");
    ASSERT_TRUE(p.program.start());
    p.chooseReadMe();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(p.program.scratch() / "query.pid"); }));
    Shell("xdotool windowactivate --sync " + p.program.window() + " key --clearmodifiers alt+h a");
    auto about = [&] {
        return Shell("xdotool search --all --onlyvisible --pid " + std::to_string(p.program.pid()) +
                     " --name '^About' 2>/dev/null");
    };
    ASSERT_TRUE(WaitUntil([&] { return !about().empty() || !p.readmeWindow().empty(); }));
    EXPECT_FALSE(about().empty());
    EXPECT_TRUE(p.readmeWindow().empty()) << "the window waited for the query";
    EXPECT_TRUE(WaitUntil([&] { return !p.readmeWindow().empty(); }));
    std::ifstream pidFile(p.program.scratch() / "query.pid");
    pid_t query = 0;
    pidFile >> query;
    ASSERT_GT(query, 0);
    EXPECT_TRUE(WaitUntil([&] { return ::kill(query, 0) != 0; })) << "the query was left running";
    EXPECT_TRUE(p.openedText().empty());
}

TEST(ProgramReadme, WithoutAnOpenerTheInstalledReadmeComesUpInAWindowOfItsOwn) {
    ReadmeProgram p(false);
    ASSERT_TRUE(p.program.start());
    p.installReadme();
    p.chooseReadMe();
    ASSERT_TRUE(WaitUntil([&] { return !p.readmeWindow().empty(); }));
    const std::string window = p.readmeWindow();
    EXPECT_EQ(Shell("xprop -id " + window + " _NET_WM_NAME"),
              "_NET_WM_NAME(UTF8_STRING) = \"readme.txt — Veltra Scope\"");
    EXPECT_TRUE(p.program.otherWindows().empty());

    // Escape closes it; the program runs on.
    Shell("xdotool windowactivate --sync " + window + " key --clearmodifiers Escape");
    EXPECT_TRUE(WaitUntil([&] { return p.readmeWindow().empty(); }));
    EXPECT_TRUE(p.program.running());
    ASSERT_TRUE(p.program.close());
    EXPECT_EQ(p.program.wait(), 0);
}

}  // namespace
}  // namespace veltra::e2e
