// The autostart entry: where it goes, what it says, and the file itself as
// the one record of whether the desktop session starts the program.

#include "autostart/autostart_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace veltra::autostart {
namespace {

namespace fs = std::filesystem;

TEST(AutostartPath, FollowsXdgConfigHomeElseTheHomeFolder) {
    EXPECT_EQ(EntryPath("/cfg", "/home/u"), fs::path("/cfg/autostart/veltrascope.desktop"));
    EXPECT_EQ(EntryPath(nullptr, "/home/u"),
              fs::path("/home/u/.config/autostart/veltrascope.desktop"));
    // A relative XDG_CONFIG_HOME is not a place desktops look.
    EXPECT_EQ(EntryPath("cfg", "/home/u"),
              fs::path("/home/u/.config/autostart/veltrascope.desktop"));
    EXPECT_EQ(EntryPath(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(EntryPath("", "rel"), std::nullopt);
}

TEST(AutostartExec, QuotesAndEscapesAsDesktopEntriesRequire) {
    EXPECT_EQ(ExecArgument("/usr/bin/veltrascope"), "/usr/bin/veltrascope");
    // Quoted for a space; inside the quotes ", `, $ and \ take a backslash,
    // and the string value doubles every backslash.
    EXPECT_EQ(ExecArgument("/opt/Veltra Scope/veltrascope"), "\"/opt/Veltra Scope/veltrascope\"");
    EXPECT_EQ(ExecArgument("/a\"b"), "\"/a\\\\\"b\"");
    EXPECT_EQ(ExecArgument("/a$b"), "\"/a\\\\$b\"");
    EXPECT_EQ(ExecArgument("/a\\b"), "\"/a\\\\\\\\b\"");
    EXPECT_EQ(ExecArgument("/a'b"), "\"/a'b\"");
    // A percent sign is no field code.
    EXPECT_EQ(ExecArgument("/100%/v"), "/100%%/v");
    EXPECT_EQ(ExecArgument("/a\nb"), "\"/a\\nb\"");
}

TEST(AutostartEntryText, StartsThisProgramPlainly) {
    const std::string text = EntryText("/opt/v s/veltrascope");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Veltra Scope\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/v s/veltrascope\"\n"), std::string::npos);
    EXPECT_TRUE(EntryActive(text));
}

TEST(AutostartEntryText, SwitchedOffBySessionSettingsInTheMainGroupOnly) {
    EXPECT_FALSE(EntryActive("[Desktop Entry]\nName=x\nHidden=true\n"));
    EXPECT_FALSE(EntryActive("[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n"));
    EXPECT_TRUE(EntryActive("[Desktop Entry]\nHidden=false\n"));
    EXPECT_TRUE(EntryActive("[Desktop Entry]\nName=x\n[Desktop Action a]\nHidden=true\n"));
}

class AutostartFile : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/veltra-autostart-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path entryPath() const { return dir_ / "cfg" / "autostart" / kEntryName; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(AutostartFile, OnWritesTheEntryOffRemovesItAndTheFileTellsWhich) {
    const AutostartEntry entry(entryPath(), "/usr/bin/veltrascope");
    EXPECT_FALSE(entry.on());
    // Off when already off is no error.
    EXPECT_EQ(entry.set(false), std::nullopt);

    ASSERT_EQ(entry.set(true), std::nullopt);  // the folders are made too
    EXPECT_TRUE(entry.on());
    EXPECT_EQ(Read(entryPath()), EntryText("/usr/bin/veltrascope"));
    EXPECT_EQ(std::distance(fs::directory_iterator(entryPath().parent_path()), {}), 1)
        << "a part file was left behind";

    ASSERT_EQ(entry.set(false), std::nullopt);
    EXPECT_FALSE(fs::exists(entryPath()));
    EXPECT_FALSE(entry.on());
}

TEST_F(AutostartFile, AnEntrySwitchedOffByTheDesktopReadsOffAndOnRewritesIt) {
    fs::create_directories(entryPath().parent_path());
    std::ofstream(entryPath()) << "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n";
    const AutostartEntry entry(entryPath(), "/usr/bin/veltrascope");
    EXPECT_FALSE(entry.on());
    ASSERT_EQ(entry.set(true), std::nullopt);
    EXPECT_TRUE(entry.on());
}

TEST_F(AutostartFile, FailuresSayWhereAndWhy) {
    // The autostart folder's place is taken by a file.
    fs::create_directories(dir_ / "cfg");
    std::ofstream(dir_ / "cfg" / "autostart") << "not a folder";
    const AutostartEntry blocked(entryPath(), "/usr/bin/veltrascope");
    const auto error = blocked.set(true);
    ASSERT_TRUE(error.has_value());
    const std::string where = std::string(1, '"').append(entryPath().string());
    EXPECT_NE(error->find(where + "\" could not be written"), std::string::npos) << *error;
    EXPECT_FALSE(blocked.on());

    // The entry is a folder with something in it: it cannot be removed.
    fs::remove(dir_ / "cfg" / "autostart");
    fs::create_directories(entryPath() / "inside");
    const auto removal = blocked.set(false);
    ASSERT_TRUE(removal.has_value());
    EXPECT_NE(removal->find("could not be removed"), std::string::npos) << *removal;

    const AutostartEntry nowhere(std::nullopt, "/usr/bin/veltrascope");
    EXPECT_FALSE(nowhere.on());
    EXPECT_TRUE(nowhere.set(true).has_value());
}

}  // namespace
}  // namespace veltra::autostart
