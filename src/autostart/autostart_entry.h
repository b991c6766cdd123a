#pragma once
// Starting the program with the desktop session: an XDG autostart entry,
// "veltrascope.desktop" in the autostart folder of the user's configuration
// ($XDG_CONFIG_HOME, or ~/.config). The file itself is the setting: the
// program keeps no key of its own for it, so an entry removed or switched
// off through the desktop's own session settings reads back as off.

#include <filesystem>
#include <optional>
#include <string>

namespace veltra::autostart {

inline constexpr const char* kEntryName = "veltrascope.desktop";

// Where the entry goes; none when neither variable gives an absolute folder
// (a relative XDG_CONFIG_HOME is ignored, as desktops ignore it).
std::optional<std::filesystem::path> EntryPath(const char* xdgConfigHome, const char* home);

// One argument of an Exec key, quoted where the desktop entry rules ask for
// it and escaped for the key's string value.
std::string ExecArgument(const std::string& argument);

// The entry that starts the program at `program`. It starts it as a plain
// start does, so "AutoMinimize" decides whether it comes up minimised.
std::string EntryText(const std::string& program);

// Whether an entry's text leaves it active: "Hidden=true" or
// "X-GNOME-Autostart-enabled=false" in its main group switch it off.
bool EntryActive(const std::string& text);

class AutostartEntry {
public:
    // `path` is where the entry lives (none: unknown); `program` is what it
    // starts.
    AutostartEntry(std::optional<std::filesystem::path> path, std::string program);

    const std::optional<std::filesystem::path>& path() const { return path_; }
    // The desktop session starts the program: the entry exists and is active.
    bool on() const;
    // Writes the entry whole (a reader never sees half of it) or removes it.
    // Nothing on success, else what went wrong, fit to show the user.
    std::optional<std::string> set(bool on) const;

private:
    std::optional<std::string> write() const;
    std::optional<std::string> remove() const;

    std::optional<std::filesystem::path> path_;
    std::string program_;
};

}  // namespace veltra::autostart
