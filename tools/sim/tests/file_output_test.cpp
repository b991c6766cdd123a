// Outputs that always take bytes at once (a file, /dev/null) and a disk that
// fills up: how a stream to them ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "sim_process.h"

namespace veltra::sim::test {
namespace {

// The longest stream the command line allows: far more than a test waits for.
const std::vector<std::string> kWeekFast = {"--scenario", "mixed", "--fast", "--seconds", "604800"};
constexpr std::uintmax_t kWeekBytes = 604800ull * 720;

bool WaitUntilWritten(const SimProcess& sim, std::uint64_t bytes) {
    const auto deadline = Clock::now() + 10s;
    while (sim.BytesWritten() < bytes) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A file or /dev/null is ready for more at every wait, so a stop has to be
// noticed without one.
TEST(SimFileOutput, ASignalStopsAFastStreamToAFileOrDevNull) {
    TempDir dir;
    for (const std::string& out : {dir / "stream.bin", std::string("/dev/null")}) {
        for (const int signo : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(out + " " + sigabbrev_np(signo));
            auto args = kWeekFast;
            args.insert(args.end(), {"--out", out});
            SimProcess sim(args);
            ASSERT_TRUE(WaitUntilWritten(sim, 50000));
            sim.Signal(signo);
            EXPECT_EQ(sim.Wait(), 0);
            EXPECT_NE(sim.Stderr().find(std::string("stopped by SIG") + sigabbrev_np(signo)),
                      std::string::npos)
                << sim.Stderr();
            if (out != "/dev/null") {
                EXPECT_LT(std::filesystem::file_size(out), kWeekBytes);
            }
        }
    }
}

void ExpectFullDiskStop(SimProcess& sim, const std::string& out) {
    EXPECT_EQ(sim.Wait(), 1);
    const std::string message =
        "veltrascope-sim: cannot write to " + out + ": the disk is full; stopped after ";
    EXPECT_EQ(sim.Stderr().rfind(message, 0), 0u) << sim.Stderr();
}

TEST(SimFileOutput, AFullDiskStopsTheStreamWithAMessage) {
    // /dev/full fails every write as a full disk does.
    auto args = kWeekFast;
    args.insert(args.end(), {"--out", "/dev/full"});
    SimProcess sim(args);
    ExpectFullDiskStop(sim, "/dev/full");
}

// A real file system that fills up part way through a write; mounting one
// needs privileges a test run may not have.
TEST(SimFileOutput, AFillingDiskStopsALoopingStreamAtItsEnd) {
    TempDir dir;
    if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const std::string out = dir / "stream.bin";
    {
        SimProcess sim({"--loop", "--fast", "--out", out});
        ExpectFullDiskStop(sim, out);
    }
    EXPECT_GT(std::filesystem::file_size(out), 60000u);
    EXPECT_EQ(umount2(dir.path().c_str(), MNT_DETACH), 0);
}

}  // namespace
}  // namespace veltra::sim::test
