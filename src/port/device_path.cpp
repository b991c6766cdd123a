/*
 * Maps port numbers to device paths through the "Ports" section, falling back to /dev/ttyS<n-1>,
 * and tells whether a port was ever stored.
 */
#include "port/device_path.h"

#include <cctype>

namespace veltra {

std::string PortsKey(int number) {
    return "COM" + std::to_string(number);
}

bool PortEverChosen(const SettingsStore& store) {
    if (store.value(kSettingsSection, "CommPort")) {
        return true;
    }
    // Without "CommPort", the port in use is port 1.
    return store.value(kPortsSection, PortsKey(1)).has_value();
}

std::string DevicePathFor(const SettingsStore& store, int number) {
    // The entry is trimmed with std::isspace; an entry of only blanks falls through to the
    // default.
    if (auto stored = store.value(kPortsSection, PortsKey(number))) {
        std::string_view path = *stored;
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.front()))) {
            path.remove_prefix(1);
        }
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) {
            path.remove_suffix(1);
        }
        if (!path.empty()) {
            return std::string(path);
        }
    }
    // Port 1 gives /dev/ttyS0, port 4 gives /dev/ttyS3.
    return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace veltra
