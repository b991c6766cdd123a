// A box that start-up shows (a port that will not open) opens over the
// window, not at the screen's corner where the window stood before the
// window manager placed it.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e/fault_support.h"
#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

TEST(StartUpBoxes, OpenOverTheWindow) {
    // The port cannot be opened: start-up's connection tells so in a box.
    Program program("/dev/veltra-no-such-port");
    program.setSetting("AutoConnect", "1");
    ASSERT_TRUE(program.start());
    std::vector<std::string> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = WindowsTitled(program, "^Error$")).empty(); }));
    const std::string box = boxes.front();
    auto centre = [](const std::string& window) {
        const std::string g = Shell("xwininfo -id " + window);
        auto num = [&](const char* key) {
            std::smatch m;
            return std::regex_search(g, m, std::regex(std::string(key) + ":\\s+(-?[0-9]+)"))
                       ? std::stoi(m[1])
                       : 0;
        };
        return std::pair(num("Absolute upper-left X") + num("Width") / 2,
                         num("Absolute upper-left Y") + num("Height") / 2);
    };
    ASSERT_NE(box, program.window());
    const auto window = program.geometry();
    const auto [x, y] = centre(box);
    EXPECT_NEAR(x, window.x + window.width / 2, window.width / 4);
    EXPECT_NEAR(y, window.y + window.height / 2, window.height / 2);

    ASSERT_TRUE(WaitUntil([&] {
        Dismiss(box);
        return WaitUntil([&] { return !Viewable(box); }, std::chrono::seconds(1));
    }));
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace veltra::e2e
