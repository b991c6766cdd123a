// The main window with a position source: an alert that begins at a
// lockout is muted at once through the window's own mute path, and only
// then.

#include <gtest/gtest.h>

#include "lockouts/qt/lockout_feature.h"
#include "main_window_harness.h"
#include "platform/qt/qt_timer.h"

namespace veltra::test {
namespace {

class FixedFix : public lockouts::CurrentFix {
public:
    std::optional<lockouts::Observation> Now() const override { return fix; }
    std::optional<lockouts::Observation> fix;
};

class LockoutWiringTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        saved_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        lockouts::Observation o;
        o.place = {50.0, 8.0};
        o.heading = 100;
        o.speed = 15;
        o.error = 5;
        o.fixTime = 1.8e9;
        o.ageSeconds = 0.4;
        fix.fix = o;
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved_); }
    static DisplayState KAlert(int dots) {
        DisplayState s;
        s.Band[kK] = true;
        s.FrontArrow = true;
        for (int i = 0; i < dots; ++i) {
            s.Signal.at(static_cast<std::size_t>(i)) = true;
        }
        return s;
    }
    // Connects as the user does; DTR changes from here on are the mutes.
    void connectLive() {
        form->onConnectTriggered();
        ASSERT_TRUE(port.isOpen());
        before_ = port.dtrHistory.size();
    }
    std::vector<bool> pulses() const {
        return {port.dtrHistory.begin() + static_cast<std::ptrdiff_t>(before_),
                port.dtrHistory.end()};
    }
    void lockOutHere() {
        lockouts::Lockout l;
        l.band = kK;
        l.place = fix.fix->place;
        l.heading = 100;
        l.origin = lockouts::Origin::User;
        l.locked = true;
        ASSERT_NE(form->lockouts().engine().Add(l), 0);
    }
    QByteArray saved_;
    std::size_t before_ = 0;
    FixedFix fix;
};

TEST_F(LockoutWiringTest, AnAlertAtALockoutIsMutedAtOnceAndOnlyOnce) {
    store.set("AutoMute", "1");
    store.set("AutoMuteTime", "5");
    load();
    form->lockouts().setFixSource(&fix);
    lockOutHere();
    connectLive();
    auto* autoMuteTimer = child<QtTimer>("autoMuteTimer");
    send(KAlert(3));
    ASSERT_TRUE(WaitFor([&] { return pulses() == std::vector<bool>{true, false}; }));
    EXPECT_FALSE(autoMuteTimer->isActive()) << "the countdown's pulse would be a second one";
    EXPECT_EQ(form->lockouts().live().Mark(), "locked out");
    DisplayState both = KAlert(3);
    both.Band[kX] = true;
    send(both);
    EXPECT_EQ(form->lockouts().live().Mark(), "locked out, then X");
    QCoreApplication::processEvents();
    EXPECT_EQ(pulses().size(), 2u) << "the detector is muted already";
    send(KAlert(0));
    EXPECT_TRUE(form->lockouts().live().Mark().empty()) << "the alert has ended";
}

TEST_F(LockoutWiringTest, AStrongSignalOrNoFixOrTheSwitchOffLeavesTheAlertToSound) {
    store.set("AutoMute", "0");
    load();
    form->lockouts().setFixSource(&fix);
    lockOutHere();
    connectLive();
    send(KAlert(7));
    send(KAlert(0));
    fix.fix->ageSeconds = 2.5;
    send(KAlert(2));
    send(KAlert(0));
    fix.fix->ageSeconds = 0.5;
    store.set("Lockouts", "0");
    send(KAlert(2));
    send(KAlert(0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pulses().empty()) << pulses().size();
    // And with all of it right, the same place mutes (AutoMute off or not).
    store.set("Lockouts", "1");
    send(KAlert(2));
    EXPECT_TRUE(WaitFor([&] { return pulses() == std::vector<bool>{true, false}; }));
}

TEST_F(LockoutWiringTest, TheTrayMenuLocksOutTheCurrentAlert) {
    load();
    form->lockouts().setFixSource(&fix);
    connectLive();
    QMenu* menu = form->menus().popupMenu;
    auto* action = menu->findChild<QAction*>(QStringLiteral("lockOutCurrentAlertAction"));
    ASSERT_TRUE(action);
    emit menu->aboutToShow();
    EXPECT_FALSE(action->isVisible()) << "no alert";
    send(KAlert(6));
    emit menu->aboutToShow();
    ASSERT_TRUE(action->isVisible());
    action->trigger();
    const auto all = form->lockouts().engine().All();
    ASSERT_EQ(std::count_if(all.begin(), all.end(),
                            [](const lockouts::Lockout& l) {
                                return l.origin == lockouts::Origin::User && l.band == kK;
                            }),
              1);
    send(KAlert(0));
    emit menu->aboutToShow();
    EXPECT_FALSE(action->isVisible());
    // The next alert here is muted at once.
    send(KAlert(2));
    EXPECT_TRUE(WaitFor([&] { return pulses() == std::vector<bool>{true, false}; }));
    EXPECT_TRUE(prompt.shown.empty());
}

}  // namespace
}  // namespace veltra::test
