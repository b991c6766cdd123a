#pragma once
// Text read from files people edit (settings, desktop entries, lockouts,
// addresses): what counts as blank around a value.

#include <string_view>

namespace veltra {

// `s` without the blanks at either end: spaces, tabs, and the CR and LF a
// file written on another system may leave.
constexpr std::string_view TrimBlanks(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace veltra
