#pragma once
// Listens on a device for a short while at the detector's line settings and
// says whether the detector talks there. Leaves the device as it found it:
// its line settings are put back, DTR (the mute line) goes down again at
// once after the open raised it, and a device that another program holds is
// not opened at all.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "port/device_holders.h"

namespace veltra {

struct ProbeResult {
    enum class Outcome { Found, NoFrames, Nothing, Refused, OpenFailed };
    Outcome outcome = Outcome::Nothing;
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    // What the dialog shows.
    std::string text;
};

// The device this program reads now, and what it has received there so
// far. A test of that device listens through the program's own reading:
// opening it a second time would split the detector's bytes between two
// readers, costing the program frames, and would lower DTR under a mute
// pulse under way.
struct OwnLink {
    std::string device;
    struct Received {
        std::uint64_t frames = 0;
        std::uint64_t bytes = 0;
    };
    // Asked from the probing thread.
    std::function<Received()> received;
};

struct ProbeOptions {
    std::chrono::milliseconds listen{2000};
    std::vector<std::string> lockFolders = kLockFolders;
    // Asked from the probing thread while it listens; true ends the
    // listening early (whoever asked for it has gone).
    std::function<bool()> stopped;
    std::optional<OwnLink> ownLink;
};

// Blocks for up to `options.listen`, less when `options.stopped` says so.
// A device that is `options.ownLink`'s (by any of its names) is listened to
// through it, never opened.
ProbeResult ProbeDevice(const std::string& device, const ProbeOptions& options = {});

// Tests `devices` one after another, calling `progress` with each one's
// index before its test, and stops at the first where the detector talks,
// or when `options.stopped` says so.
// Devices another program holds are refused, and the program's own link
// listened to through it, as by ProbeDevice.
struct FindResult {
    std::string device;  // empty when none carries frames
    ProbeResult result;  // of `device`
    std::size_t tested = 0;
};
FindResult FindDetector(const std::vector<std::string>& devices, const ProbeOptions& options,
                        const std::function<void(std::size_t index)>& progress = {});

// A USB or Bluetooth serial device (ttyUSB, ttyACM, rfcomm), by what it is
// or, for a link, what it leads to: the ones a detector's cable can be.
bool IsUsbOrBluetoothSerial(const std::string& device);

}  // namespace veltra
