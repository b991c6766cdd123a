// One program per user: a second start hands its command line to the
// running program and ends; another user (another runtime folder) has a
// program of their own; a killed program does not block the next start.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

namespace fs = std::filesystem;

// A runtime folder of the program's own, private as a user's is.
fs::path RuntimeFolder(Program& program) {
    const fs::path dir = program.scratch() / "runtime";
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    program.setEnvironment("XDG_RUNTIME_DIR", dir.string());
    return dir;
}

// Starts the program's binary once more, as the user of `program` would
// (same settings store, same runtime folder), from `cwd`, and waits for its
// end; its exit status (124 when it did not end within 20 s).
int StartAgain(const Program& program, const fs::path& runtime, const fs::path& cwd,
               const std::string& args) {
    const std::string out = Shell(
        "cd '" + cwd.string() + "' && XDG_CONFIG_HOME='" + (program.scratch() / "config").string() +
        "' XDG_DATA_HOME='" + (program.scratch() / "data").string() + "' XDG_RUNTIME_DIR='" +
        runtime.string() + "' timeout 20 '" + (program.programDir() / "veltrascope").string() +
        "' " + args + " >/dev/null 2>&1; echo $?");
    return out.empty() ? -1 : std::stoi(out);
}

// The windows the window manager holds, bottom first (decimal ids).
std::vector<std::string> Stacking() {
    const std::string out = Shell("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<std::string> ids;
    const std::regex hex("0x[0-9a-fA-F]+");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), hex); it != std::sregex_iterator();
         ++it) {
        ids.push_back(std::to_string(std::stoul(it->str(), nullptr, 16)));
    }
    return ids;
}

bool Above(const std::string& upper, const std::string& lower) {
    const auto ids = Stacking();
    const auto u = std::find(ids.begin(), ids.end(), upper);
    const auto l = std::find(ids.begin(), ids.end(), lower);
    return u != ids.end() && l != ids.end() && u > l;
}

std::vector<fs::path> Sockets(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_socket()) {
            out.push_back(e.path());
        }
    }
    return out;
}

TEST(OneProgram, ASecondStartHandsItsRecordingToTheRunningProgramAndEnds) {
    Program first;
    first.setSetting("AutoConnect", "0");
    const fs::path firstRuntime = RuntimeFolder(first);
    ASSERT_TRUE(first.start());
    const auto live = first.geometry();

    // Another user with the same store path (in another runtime folder) has
    // a program of their own, which opens above the first.
    Program other;
    other.setEnvironment("XDG_CONFIG_HOME", (first.scratch() / "config").string());
    RuntimeFolder(other);
    ASSERT_TRUE(other.start());
    EXPECT_TRUE(other.running());
    ASSERT_NE(other.window(), first.window());
    ASSERT_TRUE(WaitUntil([&] { return Above(other.window(), first.window()); }));

    // The first user starts the program again with a recording, named as a
    // shell passes it, relative to the folder it is started from.
    std::ofstream(first.scratch() / "2024-05-01_14-00-00.vsdrive", std::ios::binary)
        << HeldFor(Frame(false), 30);
    EXPECT_EQ(StartAgain(first, firstRuntime, first.scratch(), "2024-05-01_14-00-00.vsdrive"), 0);

    // The running program comes to the front and replays it (the strip
    // shows below the face); no box, no second window.
    EXPECT_TRUE(WaitUntil([&] { return Above(first.window(), other.window()); }));
    EXPECT_TRUE(WaitUntil([&] { return first.geometry().height > live.height + 20; }))
        << first.geometry().height;
    EXPECT_TRUE(first.otherWindows().empty());
    EXPECT_EQ(other.geometry().height, live.height);

    // Without a recording it only comes to the front.
    EXPECT_EQ(StartAgain(first, firstRuntime, first.scratch(), ""), 0);
    for (Program* p : {&first, &other}) {
        ASSERT_TRUE(p->close());
        EXPECT_EQ(p->wait(), 0);
    }
}

TEST(OneProgram, AKilledProgramDoesNotBlockTheNextStart) {
    Program program;
    program.setSetting("AutoConnect", "0");
    const fs::path runtime = RuntimeFolder(program);
    ASSERT_TRUE(program.start());
    ASSERT_EQ(Sockets(runtime).size(), 1u);
    kill(program.programPid(), SIGKILL);
    ASSERT_EQ(program.wait(), 128 + SIGKILL);
    // Its socket is left behind, as after a crash.
    ASSERT_EQ(Sockets(runtime).size(), 1u);

    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.running());
    // The new program listens: a later start reaches it.
    EXPECT_EQ(StartAgain(program, runtime, program.scratch(), ""), 0);
    EXPECT_TRUE(program.running());
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace veltra::e2e
