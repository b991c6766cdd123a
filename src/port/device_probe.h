#pragma once
// Listens on a device for a short while at the detector's line settings and
// says whether the detector talks there. Leaves the device as it found it:
// its line settings are put back, DTR (the mute line) goes down again at
// once after the open raised it, and a device that another program holds is
// not opened at all.

#include <chrono>
#include <cstdint>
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

struct ProbeOptions {
    std::chrono::milliseconds listen{2000};
    std::vector<std::string> lockFolders = kLockFolders;
};

// Blocks for up to `options.listen`.
ProbeResult ProbeDevice(const std::string& device, const ProbeOptions& options = {});

// The outcome's text for `frames` display frames and `bytes` bytes heard in
// `listen`.
std::string ProbeText(std::uint64_t frames, std::uint64_t bytes, std::chrono::milliseconds listen);

}  // namespace veltra
