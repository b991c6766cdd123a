#pragma once
// Tells when a device may have come (back) into being, so that waiting for
// one costs nothing: the system reports changes, nobody asks over and over.

#include <functional>
#include <string>

namespace veltra {

class DeviceWatch {
public:
    virtual ~DeviceWatch() = default;
    // Calls `changed` after anything that may have made `path` appear or
    // become usable (created, renamed into place, its permissions changed),
    // until stop() or the next watch(). Calls may come for other changes
    // too: the caller looks for itself.
    virtual void watch(const std::string& path, std::function<void()> changed) = 0;
    virtual void stop() = 0;
};

}  // namespace veltra
