// termios2 comes from the kernel's <asm/termbits.h>, which redefines what the
// C library's <termios.h> declares; this file must never include both.
#include "port/device_probe.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "link/frame_receiver.h"
#include "platform/comm_event.h"
#include "port/connection.h"
#include "port/port_errors.h"

namespace veltra {

namespace {

using Clock = std::chrono::steady_clock;

// The longest single wait while listening, so a stop or the deadline is noticed within 100 ms.
constexpr std::chrono::milliseconds kStopSlice{100};

// A frame sink for FrameReceiver that only counts the frames handed to Process; raw display and
// logging report off and do nothing.
class FrameCounter : public FrameSink {
public:
    bool ShowRawChecked() const override { return false; }
    void ShowRawFrame(std::string_view) override {}
    void Process(std::string_view) override { ++frames; }
    bool LogDataChecked() const override { return false; }
    void LogData() override {}
    std::uint64_t frames = 0;
};

// TIOCMBIC clears the DTR modem bit; the ioctl's result is not checked.
void LowerDtr(int fd) {
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIC, &dtr);
}

// What `frames` display frames and `bytes` bytes heard say of a device.
ProbeResult::Outcome Heard(std::uint64_t frames, std::uint64_t bytes) {
    // 3 frames is Found whatever the bytes; 0 frames with 40 bytes is NoFrames; neither is
    // Nothing.
    return frames > 0  ? ProbeResult::Outcome::Found
           : bytes > 0 ? ProbeResult::Outcome::NoFrames
                       : ProbeResult::Outcome::Nothing;
}

// The outcome's text for `frames` display frames and `bytes` bytes heard in
// `listen`.
std::string ProbeText(std::uint64_t frames, std::uint64_t bytes, std::chrono::milliseconds listen) {
    // Whole seconds, rounded up: 2000 ms gives "2", 1500 ms gives "2", 1 ms gives "1".
    const auto seconds = std::to_string((listen.count() + 999) / 1000);
    if (frames > 0) {
        return "Detector found: " + std::to_string(frames) + " display frames in " + seconds + " s";
    }
    if (bytes > 0) {
        return "Bytes arrive, but no display frames: wrong device or line speed";
    }
    return "Nothing received";
}

// Whether `a` and `b` name the same device, links followed. By the device
// number: the library's equivalence refuses character devices.
bool SameDevice(const std::string& a, const std::string& b) {
    // stat follows links, so a link and the ttyUSB node it leads to stat as one character device
    // with the same st_rdev; either path failing to stat means not the same.
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
        return false;
    }
    if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) {
        return sa.st_rdev == sb.st_rdev;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Counts what the program's own reading takes in over the listening time.
ProbeResult ListenThroughOwnLink(const OwnLink& link, const ProbeOptions& options) {
    // Sleeps through the listening time in slices, then takes how far the link's counts grew.
    const OwnLink::Received before = link.received();
    const auto until = Clock::now() + options.listen;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || (options.stopped && options.stopped())) {
            break;
        }
        std::this_thread::sleep_for(std::min(left, kStopSlice));
    }
    const OwnLink::Received after = link.received();
    ProbeResult result;
    // The std::min keeps the unsigned difference from wrapping if a count went backwards: before
    // 50 and after 10 gives 10 - 10 = 0.
    result.frames = after.frames - std::min(after.frames, before.frames);
    result.bytes = after.bytes - std::min(after.bytes, before.bytes);
    result.outcome = Heard(result.frames, result.bytes);
    result.text = ProbeText(result.frames, result.bytes, options.listen) +
                  " (through the program's own link)";
    return result;
}

}  // namespace

// `tested` counts the devices whose probe ran, the found one included; a stop seen before a device
// leaves that device out.
FindResult FindDetector(const std::vector<std::string>& devices, const ProbeOptions& options,
                        const std::function<void(std::size_t index)>& progress) {
    FindResult found;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (options.stopped && options.stopped()) {
            break;
        }
        if (progress) {
            progress(i);
        }
        ProbeResult result = ProbeDevice(devices[i], options);
        found.tested = i + 1;
        if (result.outcome == ProbeResult::Outcome::Found) {
            found.device = devices[i];
            found.result = std::move(result);
            break;
        }
    }
    return found;
}

bool IsUsbOrBluetoothSerial(const std::string& device) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::canonical(device, ec);
    // If the path cannot be resolved, the name as given is checked instead; "/dev/ttyUSB0"
    // matches, "/dev/ttyS0" does not.
    const std::string name = (ec ? std::filesystem::path(device) : target).filename().string();
    for (const char* prefix : {"ttyUSB", "ttyACM", "rfcomm"}) {
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

ProbeResult ProbeDevice(const std::string& device, const ProbeOptions& options) {
    // Only when the own link can report its counts; otherwise the device is probed like any other.
    if (options.ownLink && options.ownLink->received &&
        SameDevice(device, options.ownLink->device)) {
        return ListenThroughOwnLink(*options.ownLink, options);
    }
    ProbeResult result;
    // Asked before the open, since the open itself raises DTR on the holder's line.
    if (auto holder = OtherHolder(device, options.lockFolders)) {
        result.outcome = ProbeResult::Outcome::Refused;
        result.text = "Not tested: " + device + " is in use by another program (" +
                      DescribeHolder(*holder) + "); its link is left alone";
        return result;
    }
    // O_NONBLOCK keeps the open from waiting for carrier and reads from blocking; O_NOCTTY keeps
    // the device from becoming this process's controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        result.outcome = ProbeResult::Outcome::OpenFailed;
        result.text = port_errors::OpenFailure(device, error, std::strerror(error)).description;
        return result;
    }
    // Opening a serial device raises DTR; a detector reads that as "mute".
    LowerDtr(fd);
    struct termios2 before {};
    // TCGETS2 fails on a file that is not a terminal, so the file is closed and reported as
    // untestable.
    const bool saved = ioctl(fd, TCGETS2, &before) == 0;
    if (!saved) {
        ::close(fd);
        result.outcome = ProbeResult::Outcome::OpenFailed;
        result.text = "Cannot test " + device + ": it is not a serial device";
        return result;
    }
    // From the saved settings the line goes raw: 8 bits, no parity, receiver on, modem lines
    // ignored, and BOTHER so the speed fields carry 7200 as an exact rate.
    struct termios2 line = before;
    line.c_iflag = IGNBRK;
    line.c_oflag = 0;
    line.c_lflag = 0;
    line.c_cflag = CS8 | CREAD | CLOCAL | BOTHER;
    line.c_ispeed = Connection::kLineSpeed;
    line.c_ospeed = Connection::kLineSpeed;
    // VMIN and VTIME of zero make read return at once with whatever is there.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    ioctl(fd, TCSETS2, &line);
    LowerDtr(fd);

    FrameCounter counter;
    FrameReceiver receiver(counter);
    const auto until = Clock::now() + options.listen;
    std::array<std::uint8_t, 1024> buffer;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || (options.stopped && options.stopped())) {
            break;
        }
        // In slices, so that a stop is heard within one.
        pollfd p{fd, POLLIN, 0};
        // A timeout, an error or an interruption all loop back to recheck the deadline and the
        // stop.
        if (poll(&p, 1, static_cast<int>(std::min(left, kStopSlice).count())) <= 0) {
            continue;
        }
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            result.bytes += static_cast<std::uint64_t>(got);
            // The bytes go to the receiver as a receive event, and the frames it recognizes reach
            // the counter.
            receiver.onBytesReceived(
                kCommEventReceive,
                std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;  // hung up or gone
        }
    }
    // The saved settings go back before the close, so the device keeps the line settings it had.
    ioctl(fd, TCSETS2, &before);
    ::close(fd);
    result.frames = counter.frames;
    result.outcome = Heard(result.frames, result.bytes);
    result.text = ProbeText(result.frames, result.bytes, options.listen);
    return result;
}

}  // namespace veltra
