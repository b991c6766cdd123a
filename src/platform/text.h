#pragma once
// Text read from files people edit (settings, desktop entries, lockouts,
// addresses): what counts as blank around a value.

#include <string_view>

namespace veltra {

// Blanks: spaces, tabs, and the CR and LF a file written on another
// system may leave. The settings' numbers skip exactly these, so a value
// trimmed here reads as the same number there.
inline constexpr std::string_view kBlanks = " \t\r\n";

constexpr bool IsBlank(char c) {
    return kBlanks.find(c) != std::string_view::npos;
}

// `s` without blanks at either end.
constexpr std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace veltra
