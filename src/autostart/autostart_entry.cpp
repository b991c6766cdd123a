/*
 * Reads and writes the desktop session's autostart entry for the program: EntryPath picks the file
 * from the two environment folders, EntryText builds its contents with ExecArgument quoting the
 * program path, and EntryActive judges an existing file's text. AutostartEntry holds the path and
 * program; on() reads the file back through EntryActive, while set() turns a wish into write() or
 * remove(). Each failure comes back as a message for the user, never as an exception, because
 * every filesystem call takes an error_code.
 */
#include "autostart/autostart_entry.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/text.h"

namespace veltra::autostart {

namespace fs = std::filesystem;

namespace {

// Characters that make an Exec argument need quotes, and those that must be
// escaped inside the quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Inside double quotes only these four keep a special meaning, so only they get a backslash.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// Puts double quotes around the path for messages; any quote inside the path stays as it is.
std::string Quoted(const fs::path& path) {
    std::string quoted = path.string();
    quoted.insert(quoted.begin(), '"');
    quoted.push_back('"');
    return quoted;
}

std::string Reason(const std::error_code& error) {
    return error.message();
}

}  // namespace

// XDG_CONFIG_HOME wins when absolute, e.g. "/home/u/.cfg" gives
// /home/u/.cfg/autostart/veltrascope.desktop; a relative or unset one falls through to HOME; null
// or relative for both gives none.
std::optional<fs::path> EntryPath(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome != nullptr && fs::path(xdgConfigHome).is_absolute()) {
        return fs::path(xdgConfigHome) / "autostart" / kEntryName;
    }
    if (home != nullptr && fs::path(home).is_absolute()) {
        return fs::path(home) / ".config" / "autostart" / kEntryName;
    }
    return std::nullopt;
}

std::string ExecArgument(const std::string& argument) {
    // An empty argument is quoted too, so it still counts as an argument and gives "".
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    std::string exec = quote ? "\"" : "";
    for (char c : argument) {
        if (c == '%') {
            exec += "%%";  // a lone % would start a field code
        } else {
            // Example: a$b needs quotes because of $, and becomes "a\$b" here; the string escaping
            // below then doubles the backslash, giving "a\\$b" in the file. A plain 50% needs no
            // quotes and becomes 50%%.
            if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) {
                exec += '\\';
            }
            exec += c;
        }
    }
    if (quote) {
        exec += '"';
    }
    // The key's value is a string, whose own escapes come on top.
    std::string value;
    // This second pass runs over the already quoted text, so each backslash added above is doubled
    // as well.
    for (char c : exec) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

std::string EntryText(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Veltra Scope\n"
           "Comment=Shows a radar and laser detector's display and mutes it during alerts\n"
           "Exec=" +
           ExecArgument(program) +
           "\n"
           "Icon=veltrascope\n"
           "Terminal=false\n";
}

// Keys only count inside the [Desktop Entry] group; a header of any other group ends it until that
// header appears again.
bool EntryActive(const std::string& text) {
    std::istringstream lines(text);
    bool inMain = false;
    for (std::string line; std::getline(lines, line);) {
        const std::string t = std::string(TrimBlanks(line));
        if (!t.empty() && t.front() == '[') {
            inMain = t == "[Desktop Entry]";
            continue;
        }
        const auto eq = t.find('=');
        if (!inMain || eq == std::string::npos) {
            continue;
        }
        const std::string key = std::string(TrimBlanks(std::string_view(t).substr(0, eq)));
        const std::string value = std::string(TrimBlanks(std::string_view(t).substr(eq + 1)));
        // Values compare exactly after trimming, so "Hidden=True" leaves the entry active; text
        // with no such key, even empty text, counts as active.
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    return true;
}

AutostartEntry::AutostartEntry(std::optional<fs::path> path, std::string program)
    : path_(std::move(path)), program_(std::move(program)) {}

bool AutostartEntry::on() const {
    if (!path_) {
        return false;
    }
    std::error_code error;
    // A missing file, a folder or an error while checking all read as off.
    if (!fs::is_regular_file(*path_, error)) {
        return false;
    }
    std::ifstream in(*path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Reading until end of file sets eof, which still counts as a good read; any other stream
    // failure reads as off.
    return in.good() || in.eof() ? EntryActive(text.str()) : false;
}

std::optional<std::string> AutostartEntry::set(bool on) const {
    if (!path_) {
        return std::string(
            "The folder of the desktop session's start-up entries is unknown: neither "
            "XDG_CONFIG_HOME nor HOME names a folder.");
    }
    // The message above is only for an unknown path; every other outcome is decided by write() or
    // remove().
    return on ? write() : remove();
}

std::optional<std::string> AutostartEntry::write() const {
    const std::string cannot =
        "The program could not be set to start with the desktop session: " + Quoted(*path_) +
        " could not be written.\n";
    std::error_code error;
    // The autostart folder may not exist yet on a fresh profile; create_directories makes it and
    // any missing parents.
    fs::create_directories(path_->parent_path(), error);
    if (error) {
        return cannot + Reason(error);
    }
    // Written beside the entry and renamed over it, so that the session
    // never reads half an entry.
    const fs::path part = path_->string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            return cannot + Reason(std::error_code(errno, std::system_category()));
        }
        out << EntryText(program_);
        out.flush();
        // Flushing before the check makes a failed write show up here, so the part file is removed
        // and the entry is never replaced by a partial one.
        if (!out) {
            const int saved = errno;
            fs::remove(part, error);
            return cannot + Reason(std::error_code(saved, std::system_category()));
        }
    }
    // Until this rename, an earlier entry stays in place unchanged.
    fs::rename(part, *path_, error);
    if (error) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return cannot + Reason(error);
    }
    return std::nullopt;
}

std::optional<std::string> AutostartEntry::remove() const {
    std::error_code error;
    // Removing a file that is not there is no error, so switching off an entry that is already
    // absent succeeds.
    fs::remove(*path_, error);
    if (error) {
        return "The program could not be kept from starting with the desktop session: " +
               Quoted(*path_) + " could not be removed.\n" + Reason(error);
    }
    return std::nullopt;
}

}  // namespace veltra::autostart
