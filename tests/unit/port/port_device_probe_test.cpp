// Testing a device for the detector, on ptys: what is heard, and that the
// device is left as it was found, or not touched at all when another
// program holds it.

#include "port/device_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "support/frames.h"

namespace veltra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A pseudo-terminal pair: the slave path goes to ProbeDevice, and the master plays the device,
// writing from a background thread.
class ProbePty {
public:
    ProbePty() {
        char name[128] = {};
        // If openpty fails, path_ stays empty and both descriptors stay -1.
        if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
            path_ = name;
        }
        // A line the way another program might have left it: cooked, 1200.
        termios t{};
        // Moving the slave off raw mode and off the probe's own speed lets ExpectSameLine tell
        // whether the probe put the line back.
        tcgetattr(slave_, &t);
        cfsetispeed(&t, B1200);
        cfsetospeed(&t, B1200);
        t.c_lflag |= ICANON | ECHO;
        tcsetattr(slave_, TCSANOW, &t);
    }
    // The writer is joined before the descriptors close, so it never writes to a closed one.
    ~ProbePty() {
        stop();
        ::close(master_);
        ::close(slave_);
    }
    // Writes `bytes` again and again until stop().
    void stream(test::Bytes bytes) {
        // The bytes are captured by value. written_ adds only bytes actually written, for
        // comparison with what a reader received; writes come about every 35 ms.
        writer_ = std::thread([this, bytes] {
            while (!stop_) {
                const ssize_t n = ::write(master_, bytes.data(), bytes.size());
                written_ += n > 0 ? static_cast<std::uint64_t>(n) : 0;
                std::this_thread::sleep_for(35ms);
            }
        });
    }
    // join runs only while the thread is joinable, so the destructor's second call after an
    // explicit stop() does nothing.
    void stop() {
        stop_ = true;
        if (writer_.joinable()) {
            writer_.join();
        }
    }
    termios state() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    const std::string& path() const { return path_; }
    std::uint64_t written() const { return written_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::thread writer_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> written_{0};
};

// Compares the four flag words and both speeds; control characters are not compared.
void ExpectSameLine(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(cfgetispeed(&a), cfgetispeed(&b));
    EXPECT_EQ(cfgetospeed(&a), cfgetospeed(&b));
}

// An empty lockFolders keeps the host's real lock files out of every probe except the lock-file
// test.
ProbeOptions Briefly(std::chrono::milliseconds listen = 400ms) {
    ProbeOptions o;
    o.listen = listen;
    o.lockFolders = {};
    return o;
}

TEST(DeviceProbe, TellsFramesFromNoiseFromSilenceAndPutsTheLineBack) {
    {
        ProbePty pty;
        const termios before = pty.state();
        pty.stream(test::FrameBytes(DisplayState{}));
        // A 2000 ms listen: with a write every 35 ms, more than 10 frames arrive.
        const ProbeResult r = ProbeDevice(pty.path(), Briefly(2000ms));
        EXPECT_EQ(r.outcome, ProbeResult::Outcome::Found);
        EXPECT_GT(r.frames, 10u);
        // The text reports the exact frame count and the listen time in whole seconds.
        EXPECT_EQ(r.text, "Detector found: " + std::to_string(r.frames) + " display frames in 2 s");
        ExpectSameLine(pty.state(), before);
    }
    {
        ProbePty pty;
        const termios before = pty.state();
        // A fixed seed makes the noise the same on every run.
        std::mt19937 rng(5);
        pty.stream(test::Noise(rng, 40));
        const ProbeResult r = ProbeDevice(pty.path(), Briefly());
        EXPECT_EQ(r.outcome, ProbeResult::Outcome::NoFrames);
        EXPECT_GT(r.bytes, 0u);
        EXPECT_EQ(r.text, "Bytes arrive, but no display frames: wrong device or line speed");
        ExpectSameLine(pty.state(), before);
    }
    {
        ProbePty pty;
        // No writer thread: the line stays silent.
        const ProbeResult r = ProbeDevice(pty.path(), Briefly());
        EXPECT_EQ(r.outcome, ProbeResult::Outcome::Nothing);
        EXPECT_EQ(r.text, "Nothing received");
    }
}

TEST(DeviceProbe, ADeviceThatWillNotOpenGivesTheOpenError) {
    // A path that cannot exist, so the open error itself is the result.
    const ProbeResult r = ProbeDevice("/dev/ttyNoSuchDevice9", Briefly());
    EXPECT_EQ(r.outcome, ProbeResult::Outcome::OpenFailed);
    EXPECT_NE(r.text.find("Cannot open /dev/ttyNoSuchDevice9"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("does not exist"), std::string::npos) << r.text;
}

TEST(DeviceProbe, ALockFileOfALiveProcessIsRefusedAndTheLineLeftUntouched) {
    ProbePty pty;
    // mkdtemp replaces the X's to make a private lock folder for this test.
    char tmpl[] = "/tmp/veltra-locks-XXXXXX";
    const fs::path locks = mkdtemp(tmpl);
    const std::string name = LockNames(pty.path()).front();
    // The first lock name is the path after "/dev/" with its slash made an underscore:
    // "/dev/pts/3" gives "pts/3", and index 3 becomes "_", making "LCK..pts_3".
    EXPECT_EQ(name, "LCK.." + pty.path().substr(5).replace(3, 1, "_"));  // LCK..pts_N
    ProbeOptions options = Briefly();
    options.lockFolders = {locks.string()};

    // A stale lock (no such process) does not count.
    std::ofstream(locks / name) << "  999999999\n";
    // A lock whose pid names no live process is not a refusal; the probe may run on.
    EXPECT_NE(ProbeDevice(pty.path(), options).outcome, ProbeResult::Outcome::Refused);

    const termios before = pty.state();
    std::ofstream(locks / name) << "         1\n";  // init: always alive
    const ProbeResult r = ProbeDevice(pty.path(), options);
    EXPECT_EQ(r.outcome, ProbeResult::Outcome::Refused);
    EXPECT_NE(r.text.find("in use by another program"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("program 1"), std::string::npos) << r.text;
    // The refusal names both the holding pid and the lock file's full path.
    EXPECT_NE(r.text.find((locks / name).string()), std::string::npos) << r.text;
    ExpectSameLine(pty.state(), before);
    fs::remove_all(locks);
}

TEST(DeviceProbe, AnotherProgramWithTheDeviceOpenIsNamedAndRefused) {
    ProbePty pty;
    // The pipe makes the parent wait until the child has really opened the device.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    // The child keeps the descriptor open in pause() until it is killed.
    if (child == 0) {
        const int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY);
        (void)::write(ready[1], fd >= 0 ? "y" : "n", 1);
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    const ProbeResult r = ProbeDevice(pty.path(), Briefly());
    // Killed and reaped before any expectation, so a failing check leaves no child behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(r.outcome, ProbeResult::Outcome::Refused);
    // The forked child carries the test program's own process name, shown next to its pid.
    EXPECT_NE(r.text.find("program " + std::to_string(child) + " (unit_port)"), std::string::npos)
        << r.text;
    EXPECT_NE(r.text.find("an open descriptor"), std::string::npos) << r.text;
}

// The device the program itself reads, by another of its names: heard
// through the program's reading, which keeps every byte.
TEST(DeviceProbe, TheProgramsOwnLinkIsHeardThroughItsReadingAndLosesNothing) {
    ProbePty pty;
    // This descriptor plays the program's own reading: raw, non-blocking, polled every 20 ms by
    // the thread below.
    const int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    std::atomic<std::uint64_t> got{0};
    std::atomic<bool> done{false};
    std::thread program([&] {
        while (!done) {
            pollfd p{fd, POLLIN, 0};
            char buffer[512];
            if (poll(&p, 1, 20) > 0) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                got += n > 0 ? static_cast<std::uint64_t>(n) : 0;
            }
        }
    });
    const test::Bytes frame = test::FrameBytes(DisplayState{});
    pty.stream(frame);
    char tmpl[] = "/tmp/veltra-by-id-XXXXXX";
    const fs::path byId = mkdtemp(tmpl);
    // The probe is given this symlink, so it must resolve it to the same device as ownLink to
    // recognise the program's link.
    fs::create_symlink(pty.path(), byId / "usb-Detector-if00-port0");

    ProbeOptions options = Briefly(1000ms);
    // Instead of opening the device, the probe asks this callback how much the program has
    // received. Frames are counted as whole frames of bytes read.
    options.ownLink = OwnLink{pty.path(), [&] {
                                  return OwnLink::Received{got / frame.size(), got};
                              }};
    const ProbeResult r = ProbeDevice((byId / "usb-Detector-if00-port0").string(), options);
    pty.stop();
    // Everything written reaches the program's reading.
    for (int i = 0; i < 200 && got != pty.written(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    done = true;
    program.join();
    ::close(fd);
    fs::remove_all(byId);
    EXPECT_EQ(r.outcome, ProbeResult::Outcome::Found) << r.text;
    EXPECT_TRUE(r.text.ends_with("(through the program's own link)")) << r.text;
    // Equality shows the probe took no byte off the line itself.
    EXPECT_EQ(got, pty.written()) << "the test took bytes from the program";
    // 1000 ms at one frame per 35 ms is about 28 frames, so 20 leaves room for scheduling.
    EXPECT_GE(r.frames, 20u);
}

TEST(DeviceProbe, FindTestsEachInTurnAndStopsAtTheOneThatCarriesFrames) {
    // "after" is never streamed or probed; it only shows the search stops early.
    ProbePty silent, noisy, detector, after;
    std::mt19937 rng(9);
    noisy.stream(test::Noise(rng, 40));
    detector.stream(test::FrameBytes(DisplayState{}));
    std::vector<std::size_t> shown;
    const FindResult found =
        FindDetector({silent.path(), noisy.path(), detector.path(), after.path()}, Briefly(),
                     [&](std::size_t i) { shown.push_back(i); });
    EXPECT_EQ(found.device, detector.path());
    EXPECT_EQ(found.result.outcome, ProbeResult::Outcome::Found);
    // Three tested: the search stopped at the detector and never reached "after".
    EXPECT_EQ(found.tested, 3u);
    EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1, 2}));

    // Without a callback; an empty device means nothing carried frames, and every device is still
    // counted as tested.
    const FindResult none = FindDetector({silent.path(), noisy.path()}, Briefly());
    EXPECT_TRUE(none.device.empty());
    EXPECT_EQ(none.tested, 2u);
}

TEST(DeviceProbe, FindLooksAtUsbAndBluetoothSerialDevicesOnly) {
    // Judged by the device name: ttyUSB, ttyACM and rfcomm count; an on-board serial port and a
    // pty do not.
    EXPECT_TRUE(IsUsbOrBluetoothSerial("/dev/ttyUSB0"));
    EXPECT_TRUE(IsUsbOrBluetoothSerial("/dev/ttyACM3"));
    EXPECT_TRUE(IsUsbOrBluetoothSerial("/dev/rfcomm0"));
    EXPECT_FALSE(IsUsbOrBluetoothSerial("/dev/ttyS0"));
    EXPECT_FALSE(IsUsbOrBluetoothSerial("/dev/pts/3"));
    // A by-id link counts by what it leads to.
    char tmpl[] = "/tmp/veltra-find-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // A plain file is enough: only the name the symlink leads to is judged.
    std::ofstream(dir / "ttyUSB7") << "";
    fs::create_symlink(dir / "ttyUSB7", dir / "usb-Maker_Cable_A1-if00-port0");
    EXPECT_TRUE(IsUsbOrBluetoothSerial((dir / "usb-Maker_Cable_A1-if00-port0").string()));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace veltra
