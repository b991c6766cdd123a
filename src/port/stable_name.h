#pragma once
// A name for a serial device that survives re-plugging: udev gives every USB
// adapter a link in /dev/serial/by-id named after its maker, product and
// serial number, while the /dev/ttyUSB<n> it leads to changes with the
// order in which adapters appear.

#include <optional>
#include <string>
#include <string_view>

namespace veltra {

inline constexpr std::string_view kByIdFolder = "/dev/serial/by-id";

// The link in `byIdFolder` that leads to the same device as `device`, or
// `device` itself when it is such a link already or none leads there.
std::string StableDeviceName(const std::string& device,
                             const std::string& byIdFolder = std::string(kByIdFolder));

// What a by-id link's name says: "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
// is maker "FTDI", product "FT232R USB UART", serial number "A50285BI". The
// name joins the three with '_' and puts '_' for blanks, so the first word
// is taken for the maker and the last, when it has a digit, for the serial
// number (an adapter without one ends in its product's last word).
struct ByIdName {
    std::string maker;
    std::string product;
    std::string serial;
};
std::optional<ByIdName> ParseByIdName(std::string_view fileName);

// Whether `path` lies in `byIdFolder`.
bool InByIdFolder(const std::string& path,
                  const std::string& byIdFolder = std::string(kByIdFolder));

}  // namespace veltra
