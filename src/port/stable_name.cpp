/*
 * Finds a name for a serial device that stays the same across re-plugging. StableDeviceName keeps
 * a path that already lies in the by-id folder. Otherwise it resolves the device to its canonical
 * target, scans the folder for links that resolve to the same target, and picks the lexically
 * smallest. ParseByIdName cuts a link's file name at its first dash and its last "-if", then
 * splits the rest at underscores into maker, product and serial. Canonical turns any resolution
 * error into an empty path, which both callers treat as "no match".
 */
#include "port/stable_name.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace veltra {

namespace {

namespace fs = std::filesystem;

fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path c = fs::canonical(path, ec);
    // An empty path on any error, such as a missing file or a broken link: for the device this
    // means "keep the given name", and for a folder entry it never equals the device's non-empty
    // target.
    return ec ? fs::path() : c;
}

std::vector<std::string> Split(std::string_view text, char at) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs to text.size() inclusive so the last part is emitted; empty parts from doubled or edge
    // separators are dropped, so "a__b_" gives {"a", "b"}.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == at) {
            if (i > start) {
                parts.emplace_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

bool InByIdFolder(const std::string& path, const std::string& byIdFolder) {
    // Purely lexical: no links are followed, so only a path whose directory is spelled like the
    // folder counts.
    return fs::path(path).parent_path().lexically_normal() ==
           fs::path(byIdFolder).lexically_normal();
}

std::string StableDeviceName(const std::string& device, const std::string& byIdFolder) {
    if (InByIdFolder(device, byIdFolder)) {
        return device;
    }
    const fs::path target = Canonical(device);
    if (target.empty()) {
        return device;
    }
    std::vector<std::string> links;
    std::error_code ec;
    // With an error code, a missing or unreadable folder yields no entries and the device comes
    // back unchanged.
    for (const auto& entry : fs::directory_iterator(byIdFolder, ec)) {
        std::error_code linkEc;
        // Only symlinks count, each resolved all the way and compared with the device's resolved
        // path.
        if (entry.is_symlink(linkEc) && Canonical(entry.path()) == target) {
            links.push_back(entry.path().string());
        }
    }
    if (links.empty()) {
        return device;
    }
    // One adapter may have several (an interface each); the same one each time.
    return *std::min_element(links.begin(), links.end());
}

std::optional<ByIdName> ParseByIdName(std::string_view name) {
    // "<bus>-<maker>_<product>_<serial>-if<nn>[-port<n>]"
    const auto dash = name.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(dash + 1);
    // The first dash removed the bus; this removes the interface and port:
    // "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" leaves "FTDI_FT232R_USB_UART_A50285BI".
    if (const auto at = rest.rfind("-if"); at != std::string_view::npos) {
        rest = rest.substr(0, at);
    }
    std::vector<std::string> words = Split(rest, '_');
    if (words.empty()) {
        return std::nullopt;
    }
    ByIdName parts;
    parts.maker = words.front();
    // Serial numbers carry digits; the last word of a product seldom does
    // ("...USB-Serial_Controller" of an adapter that has no serial number).
    const auto hasDigit = [](const std::string& w) {
        return std::any_of(w.begin(), w.end(),
                           [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    // At least three words are needed so that a maker and a product remain: "Maker_X1" keeps "X1"
    // as its product and has no serial.
    if (words.size() >= 3 && hasDigit(words.back())) {
        parts.serial = words.back();
        words.pop_back();
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (!parts.product.empty()) {
            parts.product += ' ';
        }
        parts.product += words[i];
    }
    return parts;
}

}  // namespace veltra
