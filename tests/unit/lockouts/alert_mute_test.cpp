/*
 * Tests AlertMute. Begin takes the band flags lit at an alert's start and a reason, and returns
 * whether the alert is muted. Mark then names the reason and each band lit later, once.
 */
#include <gtest/gtest.h>

#include "lockouts/alert_mute.h"

namespace veltra::lockouts {
namespace {

TEST(AlertMuteTest, OnePulseAtTheStartAndBandsLitLaterAreNamed) {
    AlertMute m;
    EXPECT_TRUE(m.Begin({false, false, true, false}, MuteReason::LockedOut));
    EXPECT_EQ(m.Mark(), "locked out");
    // K was lit at Begin, so it is not added.
    m.BandLit(kK);  // lit since the start
    EXPECT_EQ(m.Mark(), "locked out");
    m.BandLit(kX);
    m.BandLit(kX);
    EXPECT_EQ(m.Mark(), "locked out, then X");
    m.BandLit(kKa);
    EXPECT_EQ(m.Mark(), "locked out, then X, Ka");
    m.End();
    EXPECT_EQ(m.Mark(), "");
}

TEST(AlertMuteTest, AnAlertNotMutedHereHasNoMark) {
    AlertMute m;
    // With reason None the alert is not muted, and bands lit later leave no mark.
    EXPECT_FALSE(m.Begin({false, false, true, false}, MuteReason::None));
    m.BandLit(kX);
    EXPECT_EQ(m.Mark(), "");
    EXPECT_TRUE(m.Begin({false, false, false, true}, MuteReason::Slow));
    m.BandLit(kKa);
    EXPECT_EQ(m.Mark(), "muted, slow, then Ka");
}

}  // namespace
}  // namespace veltra::lockouts
