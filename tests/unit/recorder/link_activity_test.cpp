// What the link status window says the link is doing: display frames, bytes
// that make no frame (a wrong line speed, a bad cable), or nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "link/frame_encoder.h"
#include "recorder/link_counter.h"

namespace veltra::recorder {
namespace {

using namespace std::chrono_literals;

// What a line at the wrong speed makes of the detector's bytes: sync bytes
// now and then, but never 25 bytes apart.
std::vector<std::uint8_t> Garbled(std::size_t n) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < n; ++i) {
        bytes.push_back(i % 11 == 0 ? kSyncByte : static_cast<std::uint8_t>(0x30 + i % 7));
    }
    return bytes;
}

class LinkActivityTest : public ::testing::Test {
protected:
    void frames(int n) {
        const auto frame = EncodeFrame(DisplayState{});
        for (int i = 0; i < n; ++i) {
            counter.Count(frame);
        }
    }
    LinkActivity lookAt(std::chrono::nanoseconds at) { return watch.Look(counter, at); }

    LinkCounter counter;
    LinkActivityWatch watch;
};

TEST_F(LinkActivityTest, BytesWithoutFramesAreToldApartFromFramesAndFromNothing) {
    EXPECT_EQ(lookAt(0s), LinkActivity::Nothing);
    EXPECT_EQ(lookAt(1s), LinkActivity::Nothing);

    counter.Count(Garbled(720));
    ASSERT_EQ(counter.frames(), 0u);
    ASSERT_GT(counter.rejected(), 0u);
    EXPECT_EQ(lookAt(2s), LinkActivity::BytesWithoutFrames);

    frames(28);
    EXPECT_EQ(lookAt(3s), LinkActivity::Frames);

    // The frames stop while garbled bytes go on (the first of them ends the
    // last frame, which counts then): a few seconds later the window says so.
    for (auto at : {4s, 5s, 6s}) {
        counter.Count(Garbled(720));
        EXPECT_EQ(lookAt(at), LinkActivity::Frames) << at.count();
    }
    counter.Count(Garbled(720));
    EXPECT_EQ(lookAt(7s), LinkActivity::BytesWithoutFrames);

    // Then the line falls silent.
    EXPECT_EQ(lookAt(9s), LinkActivity::BytesWithoutFrames);
    EXPECT_EQ(lookAt(10s), LinkActivity::Nothing);

    EXPECT_EQ(ActivityText(LinkActivity::BytesWithoutFrames),
              "bytes arrive, but no display frames");
    EXPECT_EQ(ActivityText(LinkActivity::Frames), "display frames arrive");
    EXPECT_EQ(ActivityText(LinkActivity::Nothing), "nothing arrives");
}

// A display that does not change reaches the program in batches up to a
// second apart; between two of them the link is not quiet.
TEST_F(LinkActivityTest, ASteadyLinkReadInBatchesASecondApartNeverLooksQuiet) {
    auto at = 0ms;
    for (int batch = 0; batch < 10; ++batch) {
        frames(29);
        for (int look = 0; look < 4; ++look) {
            EXPECT_EQ(lookAt(at), LinkActivity::Frames) << at.count();
            at += 300ms;
        }
    }
}

}  // namespace
}  // namespace veltra::recorder
