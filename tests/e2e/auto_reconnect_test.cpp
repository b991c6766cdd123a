// "Reconnect automatically" at the real program: COM 1 is stored as a link
// standing for a /dev/serial/by-id name, the pty behind it goes away while
// streaming, and the link is then pointed at a fresh pty, as udev does when
// the adapter is plugged back in.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "e2e/fault_support.h"
#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Holds for `span` that the program shows no box.
bool NoBoxFor(const Program& program, std::chrono::milliseconds span) {
    return !WaitUntil([&] { return !program.otherWindows().empty(); }, span);
}

struct KeptLink {
    explicit KeptLink(bool autoReconnect) {
        fs::create_directories(byId);
        fs::create_symlink(pty->device(), link);
        std::ofstream(program.configFile())
            << "[Ports]\nCOM1=" << link.string() << "\n\n[Settings]\nAutoHide=0\nAutoMute=0\n"
            << "LogData=True\nAutoReconnect=" << (autoReconnect ? "1" : "0") << "\n";
    }
    // Points the link at `device` at once, as udev does (a new link renamed
    // over the old one).
    void pointAt(const std::string& device) {
        const fs::path fresh = byId / ".new-link";
        fs::create_symlink(device, fresh);
        fs::rename(fresh, link);
    }
    std::size_t logLines() const { return Lines(ReadAll(log)).size(); }

    Program program;
    fs::path byId = program.scratch() / "serial" / "by-id";
    fs::path link = byId / "usb-Veltra_Detector_Cable_A1B2C3-if00-port0";
    std::unique_ptr<DetectorPty> pty = std::make_unique<DetectorPty>();
    fs::path log = program.programDir() / "temp.log";
};

TEST(AutoReconnect, ALineThatGoesAndComesBackIsTakenUpWithoutABox) {
    KeptLink kept(true);
    kept.pty->feed(Frame(false));
    ASSERT_TRUE(kept.program.start());
    ASSERT_TRUE(WaitUntil([&] { return kept.program.holdsOpen(kept.pty->device()); }));
    ASSERT_TRUE(WaitUntil([&] { return kept.logLines() > 0; }));
    const std::size_t before = kept.logLines();

    // The other end goes mid-stream: the watchdog's time and more, no box.
    const std::string gone = kept.pty->device();
    kept.pty.reset();
    ASSERT_TRUE(WaitUntil([&] { return !kept.program.holdsOpen(gone); }));
    EXPECT_TRUE(NoBoxFor(kept.program, std::chrono::seconds(3)));

    // It comes back, most likely under the same pts number.
    // An alert on the way back: a line for the working log.
    auto back = std::make_unique<DetectorPty>();
    back->feed(Frame(true));
    const auto returned = Clock::now();
    kept.pointAt(back->device());
    ASSERT_TRUE(WaitUntil([&] { return kept.program.holdsOpen(back->device()); },
                          std::chrono::seconds(15)));
    const auto took = Clock::now() - returned;
    std::printf("reopened %lld ms after the device returned\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    // Within two seconds of the return; loosely, for a loaded machine.
    EXPECT_LT(took, std::chrono::seconds(4));
    // The working log goes on.
    EXPECT_TRUE(WaitUntil([&] { return kept.logLines() > before; }));
    EXPECT_TRUE(NoBoxFor(kept.program, std::chrono::seconds(2)));
    EXPECT_TRUE(kept.program.holdsOpen(back->device()));
}

TEST(AutoReconnect, ARenumberedAdapterIsFoundByItsLink) {
    KeptLink kept(true);
    kept.pty->feed(Frame(false));
    ASSERT_TRUE(kept.program.start());
    ASSERT_TRUE(WaitUntil([&] { return kept.program.holdsOpen(kept.pty->device()); }));

    // Made while the first still exists, so it has another number.
    auto renumbered = std::make_unique<DetectorPty>();
    ASSERT_NE(renumbered->device(), kept.pty->device());
    renumbered->feed(Frame(false));
    const std::string gone = kept.pty->device();
    kept.pty.reset();
    ASSERT_TRUE(WaitUntil([&] { return !kept.program.holdsOpen(gone); }));
    EXPECT_TRUE(NoBoxFor(kept.program, std::chrono::seconds(3)));
    EXPECT_FALSE(kept.program.holdsOpen(renumbered->device()));

    kept.pointAt(renumbered->device());
    ASSERT_TRUE(WaitUntil([&] { return kept.program.holdsOpen(renumbered->device()); }));
    EXPECT_TRUE(NoBoxFor(kept.program, std::chrono::seconds(2)));
}

TEST(AutoReconnect, OffALostLineIsReportedAndNotTakenUpAgain) {
    KeptLink kept(false);
    kept.pty->feed(Frame(false));
    ASSERT_TRUE(kept.program.start());
    ASSERT_TRUE(WaitUntil([&] { return kept.program.holdsOpen(kept.pty->device()); }));
    kept.pty.reset();
    ASSERT_TRUE(WaitUntil([&] { return kept.program.otherWindows().size() == 1; }));
    Dismiss(kept.program.otherWindows().front());
    ASSERT_TRUE(WaitUntil([&] { return kept.program.otherWindows().empty(); }));

    auto back = std::make_unique<DetectorPty>();
    back->feed(Frame(false));
    kept.pointAt(back->device());
    EXPECT_FALSE(
        WaitUntil([&] { return kept.program.holdsOpen(back->device()); }, std::chrono::seconds(3)));
}

TEST(AutoReconnect, AtStartADetectorNotPluggedInYetIsWaitedFor) {
    KeptLink kept(true);
    fs::remove(kept.link);
    ASSERT_TRUE(kept.program.start());  // AutoConnect is on in a fresh store
    EXPECT_TRUE(NoBoxFor(kept.program, std::chrono::seconds(3)));

    kept.pty->feed(Frame(false));
    kept.pointAt(kept.pty->device());
    ASSERT_TRUE(WaitUntil([&] { return kept.program.holdsOpen(kept.pty->device()); }));
    EXPECT_TRUE(WaitUntil([&] { return kept.logLines() > 0; }));
    EXPECT_TRUE(NoBoxFor(kept.program, std::chrono::seconds(2)));
}

}  // namespace
}  // namespace veltra::e2e
