// The port dialog's "Test" at the real program, on the device the program
// reads: listened to through the program's own reading, never opened a
// second time (a second reader would take the detector's bytes from the
// program). The opens are read from strace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

namespace fs = std::filesystem;

// The calls of `call` in the trace that mention `text` (or any); `failed`
// counts those that failed too.
int Calls(const fs::path& trace, const std::string& call, const std::string& text = {},
          bool failed = false) {
    std::istringstream lines(ReadAll(trace));
    int calls = 0;
    for (std::string line; std::getline(lines, line);) {
        calls += line.find(call + "(") != std::string::npos &&
                 line.find(text) != std::string::npos &&
                 (failed || line.find("= -1") == std::string::npos);
    }
    return calls;
}

// How often the program opened `file`; `tried` counts the failed opens too.
int Opens(const fs::path& trace, const std::string& file, bool tried = false) {
    return Calls(trace, "openat", '"' + file + '"', tried);
}

// The lock file a test looks for before it opens `device` ("/dev/pts/3":
// "/run/lock/LCK..pts_3").
std::string LockFile(std::string device) {
    device = device.substr(std::string("/dev/").size());
    std::replace(device.begin(), device.end(), '/', '_');
    return "/run/lock/LCK.." + device;
}

TEST(ProgramPortDialog, TestingTheDeviceTheProgramReadsNeverOpensItAgain) {
    DetectorPty own;
    DetectorPty other;
    own.feed(Frame(false));
    other.feed(Frame(false));
    Program program(own.device());
    program.setSetting("AutoMute", "0");
    // No gpsd to look for: each attempt would start a thread of its own.
    program.setSetting("GpsdAddress", "none");
    const fs::path trace = program.scratch() / "opens.trace";
    ASSERT_TRUE(program.start("strace -f -e trace=openat,clone3 -o " + trace.string()));
    ASSERT_TRUE(WaitUntil([&] { return program.holdsOpen(own.device()); }));
    own.releaseSlave();

    Shell("xdotool windowactivate --sync " + program.window() + " key --clearmodifiers alt+o p");
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
        dialog = Shell("xdotool search --all --onlyvisible --pid " +
                       std::to_string(program.programPid()) + " --name '^Com Port$' | head -1");
        return !dialog.empty();
    }));
    const int before = Opens(trace, own.device());
    ASSERT_GE(before, 1);
    // The dialog shows the device the program reads: test it. A key that
    // comes as the dialog appears may be lost; the test's thread shows that
    // it began.
    const int threads = Calls(trace, "clone3");
    ASSERT_TRUE(WaitUntil(
        [&] {
            Shell("xdotool windowactivate --sync " + dialog + " key --clearmodifiers alt+t");
            return WaitUntil([&] { return Calls(trace, "clone3") > threads; },
                             std::chrono::seconds(1));
        },
        std::chrono::seconds(15)))
        << "the test of the program's own device never began";
    // Then the other device. Its test can only begin once the first is over
    // (the button is off meanwhile, and the key then types into the field:
    // the field is set anew each time). It begins by looking for a lock on
    // the device (which the test holds open, so it goes no further).
    ASSERT_TRUE(WaitUntil(
        [&] {
            Shell("xdotool key --clearmodifiers alt+d ctrl+a type --delay 5 '" + other.device() +
                  "'");
            Shell("xdotool key --clearmodifiers alt+t");
            return Opens(trace, LockFile(other.device()), true) > 0;
        },
        std::chrono::seconds(15)))
        << "the test of the other device never began:\n"
        << Shell("grep pts " + trace.string());
    EXPECT_EQ(Opens(trace, own.device()), before)
        << "testing the program's own device opened it again:\n"
        << ReadAll(trace).substr(0, 4000);
    Shell("xdotool key --clearmodifiers Escape");
}

}  // namespace
}  // namespace veltra::e2e
