// "Start with the desktop session" at the real program: the entry it writes
// starts this very program, and unticking removes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/fault_support.h"
#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

// Opens the settings dialog, flips the start with the desktop session (two
// Shift+Tabs from OK, where focus starts: reconnecting by itself lies
// between) and presses OK.
bool FlipAutostart(const Program& program) {
    PressKeys(program, "alt+o s");
    std::vector<std::string> dialog;
    if (!WaitUntil([&] { return (dialog = WindowsTitled(program, "^Settings")).size() == 1; })) {
        return false;
    }
    Shell("xdotool windowactivate --sync " + dialog.front() +
          " key --clearmodifiers shift+Tab shift+Tab space Tab Tab space");
    return WaitUntil([&] { return WindowsTitled(program, "^Settings").empty(); });
}

TEST(Autostart, TheEntryStartsThisProgramAndUntickingRemovesIt) {
    Program program;
    program.setSetting("AutoConnect", "0");
    ASSERT_TRUE(program.start());
    const auto entry = program.scratch() / "config" / "autostart" / "veltrascope.desktop";
    ASSERT_FALSE(std::filesystem::exists(entry));

    ASSERT_TRUE(FlipAutostart(program));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(entry); }));
    const std::string text = ReadAll(entry);
    EXPECT_NE(text.find("\nExec=" + (program.programDir() / "veltrascope").string() + "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(Shell("desktop-file-validate " + entry.string() + " && echo valid"), "valid");

    ASSERT_TRUE(FlipAutostart(program));
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(entry); }));
}

}  // namespace
}  // namespace veltra::e2e
