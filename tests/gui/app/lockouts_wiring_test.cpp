// The main window with a position source: an alert that begins at a
// lockout is muted at once through the window's own mute path, and only
// then.

#include <gtest/gtest.h>

#include <QTimer>
#include <fstream>

#include "app/qt/drive_feature.h"
#include "gps/qt/gpsd_client.h"
#include "lockouts/qt/lockout_feature.h"
#include "main_window_harness.h"
#include "platform/qt/qt_timer.h"
#include "support/gpsfake.h"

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

// Without a stand-in: the window takes positions from gpsd as it starts.
TEST_F(LockoutWiringTest, APositionFromGpsdMutesAnAlertAtALockoutThere) {
    const int gpsdPort = FreePort();
    store.set("GpsdAddress", QStringLiteral("127.0.0.1:%1").arg(gpsdPort).toStdString());
    store.set("AutoMute", "0");
    // gpsfake pauses as it starts its log over: a fix may be a few seconds
    // old at the alert.
    store.set("LockoutFixAge", "10");
    load();
    connectLive();
    // The detector sends all along, as in a car: the link stays up.
    DisplayState showing;
    QTimer detector;
    QObject::connect(&detector, &QTimer::timeout, [&] { send(showing); });
    detector.start(35);
    auto alert = [&](int dots) {
        showing = KAlert(dots);
        EXPECT_TRUE(WaitFor([&] { return form->lockouts().live().inAlert(); }));
        showing = DisplayState{};
        EXPECT_TRUE(WaitFor([&] { return !form->lockouts().live().inAlert(); }));
    };
    alert(3);
    EXPECT_TRUE(pulses().empty()) << "no position, no lockout";

    Gpsfake fake(gpsdPort, QStringLiteral(VELTRA_TEST_DATA "/gps/bu353s4.log"), 0.05);
    ASSERT_TRUE(fake.start());
    ASSERT_TRUE(WaitFor([&] { return bool(form->drives().gpsd().freshest()); }, 20000));
    const gps::Fix here = *form->drives().gpsd().freshest();
    lockouts::Lockout l;
    l.band = kK;
    l.place = {here.latitude, here.longitude};
    l.origin = lockouts::Origin::User;
    l.locked = true;
    ASSERT_NE(form->lockouts().engine().Add(l), 0);
    alert(7);
    EXPECT_TRUE(pulses().empty()) << "a strong signal sounds";
    // gpsfake's fast replay makes gpsd report some fixes without an error
    // estimate, which lockouts never act on: an alert that meets one sounds.
    // The next with a whole fix is muted.
    for (int i = 0; i < 20 && pulses().empty(); ++i) {
        showing = KAlert(3);
        ASSERT_TRUE(WaitFor([&] { return form->lockouts().live().inAlert(); }));
        if (form->lockouts().live().Mark() == "locked out") {
            break;
        }
        alert(3);
    }
    EXPECT_TRUE(WaitFor([&] { return pulses() == std::vector<bool>{true, false}; }));
    EXPECT_EQ(form->lockouts().live().Mark(), "locked out");
    detector.stop();
    for (const auto& shown : prompt.shown) {
        ADD_FAILURE() << shown.text;
    }
}

// A fix that arrives counts towards unlearning only on a live drive whose
// detector is heard: an idle face that nobody sends is no pass without an
// alert, and a replay shows another time and place.
TEST_F(LockoutWiringTest, FixesUnlearnOnlyWhileTheDetectorIsHeardLive) {
    store.set("AutoConnect", "0");
    store.set("LockoutUnlearnPasses", "1");
    store.set("LockoutRepeatMinutes", "0");
    load();
    form->lockouts().setFixSource(&fix);
    lockouts::Lockout l;
    l.band = kK;
    l.place = fix.fix->place;
    l.heading = 100;
    l.origin = lockouts::Origin::Learned;
    l.locked = true;
    ASSERT_NE(form->lockouts().engine().Add(l), 0);
    // Towards the place, through it and out of it, the detector sending or
    // not (a pass counts only when the fix held from before it).
    auto pass = [&](bool sending) {
        for (double latitude : {49.9, 50.0, 50.1}) {
            if (sending) {
                send(DisplayState{});
            }
            fix.fix->place.latitude = latitude;
            fix.fix->fixTime += 30;
            emit form->drives().gpsd().fixReceived(gps::Fix{});
        }
    };
    pass(false);
    EXPECT_EQ(form->lockouts().engine().size(), 1u) << "not connected";

    std::string idle;
    const auto frame = EncodeFrame(DisplayState{});
    for (int i = 0; i < 100; ++i) {
        idle.append(frame.begin(), frame.end());
    }
    const QString drive = dir.filePath(QStringLiteral("2024-05-01_14-00-00.vsdrive"));
    std::ofstream(drive.toStdString(), std::ios::binary) << idle;
    ASSERT_TRUE(form->drives().startReplay(drive));
    pass(false);
    EXPECT_EQ(form->lockouts().engine().size(), 1u) << "a replay";
    form->drives().endReplay();

    connectLive();
    pass(false);
    EXPECT_EQ(form->lockouts().engine().size(), 1u) << "connected, but nothing heard";
    pass(true);
    EXPECT_EQ(form->lockouts().engine().size(), 0u) << "a clean pass on a live drive";
}

}  // namespace
}  // namespace veltra::test
