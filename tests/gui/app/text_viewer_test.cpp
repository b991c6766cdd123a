// Telling a graphical viewer for text from one that runs in a terminal, or
// one that is not there, by its desktop entry.

#include "app/qt/text_viewer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veltra {
namespace {

// The entry mixes a comment line, a localised key Exec[de], blanks around the equals sign, a CRLF
// ending and a later group with Terminal and Hidden true; the expectations show that only plain
// keys of the [Desktop Entry] group count, trimmed, with the CR dropped.
TEST(TextViewer, ReadsTheDesktopEntryGroupOnly) {
    const auto entry = ParseDesktopEntry(
        "# an editor\n"
        "[Desktop Entry]\n"
        "Name=Editor\n"
        "Exec[de]=falsch\n"
        "Exec = \"/opt/My Editor/bin/edit\" --new-window %F\r\n"
        "TryExec=edit\n"
        "Terminal=false\n"
        "\n"
        "[Desktop Action new]\n"
        "Exec=other\n"
        "Terminal=true\n"
        "Hidden=true\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->exec, "\"/opt/My Editor/bin/edit\" --new-window %F");
    EXPECT_EQ(entry->tryExec, "edit");
    EXPECT_FALSE(entry->terminal);
    EXPECT_FALSE(entry->hidden);
    // The program is the Exec value's first word; double quotes keep the space in the path, a
    // backslash inside them keeps a quote, and leading blanks are skipped.
    EXPECT_EQ(ExecProgram(entry->exec), "/opt/My Editor/bin/edit");
    EXPECT_EQ(ExecProgram("  vim %f"), "vim");
    EXPECT_EQ(ExecProgram("\"a \\\"quoted\\\" name\" %f"), "a \"quoted\" name");
    EXPECT_EQ(ExecProgram(""), "");
    // Text without a [Desktop Entry] group, or no text at all, gives no entry.
    EXPECT_FALSE(ParseDesktopEntry("[Other]\nExec=x\n"));
    EXPECT_FALSE(ParseDesktopEntry(""));
}

TEST(TextViewer, OnlyAnInstalledProgramOutsideATerminalStartsAWindow) {
    const std::set<std::string> installed = {"gedit", "/usr/bin/mousepad"};
    // Stands in for the lookup of installed programs, so a bare name and an absolute path each
    // count only when listed.
    const auto isProgram = [&](const std::string& p) { return installed.count(p) > 0; };
    DesktopEntry gui{"gedit %U", "", false, false};
    EXPECT_TRUE(StartsAWindow(gui, isProgram));
    DesktopEntry absolute{"/usr/bin/mousepad %F", "/usr/bin/mousepad", false, false};
    EXPECT_TRUE(StartsAWindow(absolute, isProgram));

    DesktopEntry terminal{"gedit %U", "", true, false};
    DesktopEntry hidden{"gedit %U", "", false, true};
    DesktopEntry missing{"kate %U", "", false, false};
    // The Exec program is installed, but TryExec names one that is not, and that alone refuses the
    // entry.
    DesktopEntry tryMissing{"gedit %U", "kate", false, false};
    DesktopEntry noExec{"", "", false, false};
    for (const DesktopEntry* e : {&terminal, &hidden, &missing, &tryMissing, &noExec}) {
        EXPECT_FALSE(StartsAWindow(*e, isProgram)) << e->exec << " / " << e->tryExec;
    }
}

}  // namespace
}  // namespace veltra
