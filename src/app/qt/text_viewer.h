#pragma once
// Whether the desktop has a program that shows plain text in a window of its
// own. The opener (xdg-open) hands a file to whatever is registered for its
// type, and with nothing graphical registered it falls to a terminal program
// or a browser that may fail after it has started: that it started says
// nothing of whether the user sees the text. Asking first lets the program
// show the read-me itself instead.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QObject;

namespace veltra {

// What decides whether a desktop entry starts a window of its own; the keys
// of its "[Desktop Entry]" group.
struct DesktopEntry {
    std::string exec;     // "Exec", the command line
    std::string tryExec;  // "TryExec", a program that must exist
    bool terminal = false;
    bool hidden = false;
};

// The "[Desktop Entry]" group of a .desktop file; nothing when it has none.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text);

// The program an Exec line starts, its first word with quoting undone.
std::string ExecProgram(std::string_view exec);

// Whether `entry` starts a graphical program that is there: not run in a
// terminal, not hidden, and its program (and TryExec's) found by `isProgram`.
bool StartsAWindow(const DesktopEntry& entry,
                   const std::function<bool(const std::string&)>& isProgram);

// Asks the desktop (xdg-mime) which entry opens text/plain, finds it where
// the desktop keeps entries ($XDG_DATA_HOME and $XDG_DATA_DIRS), and tells
// `answer` whether it starts a window: false when any step fails, or when
// xdg-mime has not answered within kTextViewerQueryMs. The question runs
// beside the event loop, which goes on serving the detector meanwhile;
// `answer` comes on `context`'s thread, and never once `context` is gone.
inline constexpr int kTextViewerQueryMs = 5000;
void AskGraphicalTextViewer(QObject* context, std::function<void(bool)> answer);

}  // namespace veltra
