// Waiting for a device through inotify: the nearest folder that exists is
// watched, deeper ones as they appear, and a link's target folder too.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "port/qt/inotify_device_watch.h"
#include "support/qt_wait.h"

namespace veltra {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

class DeviceWatchTest : public ::testing::Test {
protected:
    fs::path root() const { return fs::path(dir.path().toStdString()); }
    // Waits for the next report.
    bool reported(int timeoutMs = 5000) {
        const int before = changes;
        return test::WaitUntil([&] { return changes > before; }, timeoutMs);
    }

    QTemporaryDir dir;
    InotifyDeviceWatch watch;
    int changes = 0;
};

TEST_F(DeviceWatchTest, FollowsTheFoldersDownAsTheyAppearAndReportsTheLink) {
    const fs::path byId = root() / "serial" / "by-id";
    const fs::path link = byId / "usb-Maker_Cable_A1-if00-port0";
    watch.watch(link.string(), [this] { ++changes; });
    EXPECT_EQ(watch.folders(), Folders{root().string()});

    fs::create_directory(root() / "serial");
    ASSERT_TRUE(reported());
    EXPECT_EQ(watch.folders(), Folders{(root() / "serial").string()});
    fs::create_directory(byId);
    ASSERT_TRUE(reported());
    EXPECT_EQ(watch.folders(), Folders{byId.string()});

    std::ofstream(root() / "ttyUSB3") << "";
    fs::create_symlink(root() / "ttyUSB3", link);
    ASSERT_TRUE(reported());
    // Now a link: the folder of what it leads to is watched too.
    EXPECT_EQ(watch.folders(), (Folders{byId.string(), root().string()}));

    // Its folder goes with the last adapter: back up to the one above.
    fs::remove(link);
    fs::remove(byId);
    ASSERT_TRUE(test::WaitUntil(
        [&] { return watch.folders() == Folders{(root() / "serial").string()}; }, 5000));
}

TEST_F(DeviceWatchTest, StopsFromWithinItsOwnReportAndStaysQuietAfter) {
    const fs::path device = root() / "ttyACM0";
    watch.watch(device.string(), [this] {
        ++changes;
        watch.stop();
    });
    std::ofstream(device) << "";
    ASSERT_TRUE(reported());
    EXPECT_TRUE(watch.folders().empty());
    fs::remove(device);
    std::ofstream(device) << "";
    EXPECT_FALSE(reported(1000));
    EXPECT_EQ(changes, 1);

    // Watching again works after a stop.
    watch.watch(device.string(), [this] { ++changes; });
    fs::permissions(device, fs::perms::owner_read, fs::perm_options::remove);
    EXPECT_TRUE(reported());
}

}  // namespace
}  // namespace veltra
