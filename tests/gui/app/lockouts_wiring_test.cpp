// The main window with a position source: an alert that begins at a
// lockout is muted at once through the window's own mute path, and only
// then.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <fstream>

#include "app/qt/drive_feature.h"
#include "gps/qt/gpsd_client.h"
#include "gps/track_file.h"
#include "lockouts/qt/lockout_feature.h"
#include "main_window_harness.h"
#include "platform/qt/qt_timer.h"
#include "recorder/qt/alert_list_dialog.h"
#include "recorder/qt/drive_recorder.h"
#include "recorder/qt/replay_session.h"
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
    ASSERT_TRUE(fake.waitServing());
    ASSERT_TRUE(WaitFor([&] { return bool(form->drives().gpsd().freshest()); }, 20000))
        << "the window's gpsd client is " << int(form->drives().gpsd().state());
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

// The cells of the replay's alert list, a row of cells per alert.
std::vector<QStringList> ListCells(recorder::AlertListDialog& list, QStringList& headers) {
    auto* table = list.findChild<QTableWidget*>(QStringLiteral("alertTable"));
    std::vector<QStringList> rows;
    for (int c = 0; c < table->columnCount(); ++c) {
        headers << table->horizontalHeaderItem(c)->text();
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            cells << table->item(r, c)->text();
        }
        rows.push_back(cells);
    }
    return rows;
}

// The list is made from the drive's bytes afterwards; what lockouts did on
// the live drive comes with it, on the right alerts.
TEST_F(LockoutWiringTest, TheAlertListShowsWhatLockoutsDidOnTheLiveDrive) {
    store.set("AutoMute", "0");
    load();
    form->lockouts().setFixSource(&fix);
    lockOutHere();
    connectLive();
    for (int i = 0; i < 20; ++i) {
        send(DisplayState{});
    }
    send(KAlert(7));  // strong: sounds
    send(KAlert(0));
    send(KAlert(3));  // muted ...
    DisplayState both = KAlert(3);
    both.Band[kX] = true;
    send(both);  // ... and then X lights
    send(KAlert(0));
    send(KAlert(2));  // muted
    send(KAlert(0));
    for (int i = 0; i < 20; ++i) {
        send(DisplayState{});
    }
    ASSERT_TRUE(WaitFor([&] { return pulses().size() == 4u; }));
    const QString drive = form->drives().recorder().currentDrive();
    ASSERT_FALSE(drive.isEmpty());
    form->drives().recorder().flush();

    ASSERT_TRUE(form->drives().startReplay(drive));
    form->drives().session()->pause();
    form->drives().showAlerts();
    auto* list = form->drives().alertList();
    ASSERT_NE(list, nullptr);
    QStringList headers;
    const auto rows = ListCells(*list, headers);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(headers.last(), QStringLiteral("Muted"));
    EXPECT_EQ(rows[0].last(), QString());
    EXPECT_EQ(rows[1].last(), QStringLiteral("locked out, then X"));
    EXPECT_EQ(rows[1][2], QStringLiteral("X K"));
    EXPECT_EQ(rows[2].last(), QStringLiteral("locked out"));
    for (const auto& shown : prompt.shown) {
        ADD_FAILURE() << shown.text;
    }
}

// "Lock Out This Place" on a replayed alert makes the user's own lockout
// where the alert began; an alert without a place offers nothing to lock.
TEST_F(LockoutWiringTest, TheAlertListLocksOutThePlaceOfAnAlert) {
    store.set("AutoConnect", "0");
    load();
    std::string bytes;
    auto hold = [&](const DisplayState& s, int frames) {
        const auto frame = EncodeFrame(s);
        for (int i = 0; i < frames; ++i) {
            bytes.append(frame.begin(), frame.end());
        }
    };
    DisplayState kx = KAlert(4);
    kx.Band[kX] = true;
    hold(DisplayState{}, 60);
    hold(kx, 30);  // at about 1500 bytes: placed
    hold(DisplayState{}, 300);
    hold(KAlert(2), 30);  // at about 9750 bytes: the fix was lost by then
    hold(DisplayState{}, 30);
    const QString drive = dir.filePath(QStringLiteral("2024-05-01_14-00-00.vsdrive"));
    std::ofstream(drive.toStdString(), std::ios::binary) << bytes;
    {
        std::ofstream track(gps::TrackPathFor(drive.toStdString()), std::ios::binary);
        const auto header = gps::EncodeTrackHeader(1714572000);
        track.write(reinterpret_cast<const char*>(header.data()), header.size());
        for (std::uint64_t at = 0; at <= 2880; at += 720) {
            gps::TrackPoint p;
            p.at = at;
            p.fix.mode = gps::FixMode::ThreeD;
            p.fix.time = 1714572000 + double(at) / 720;
            p.fix.latitude = 48.137 + double(at) * 1e-7;
            p.fix.longitude = 11.575;
            p.fix.track = 45;
            const auto r = gps::EncodeTrackPoint(p, 1714572000);
            track.write(reinterpret_cast<const char*>(r.data()), r.size());
        }
    }
    ASSERT_TRUE(form->drives().startReplay(drive));
    form->drives().session()->pause();
    form->drives().showAlerts();
    auto* list = form->drives().alertList();
    ASSERT_NE(list, nullptr);
    auto* table = list->findChild<QTableWidget*>(QStringLiteral("alertTable"));
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return table->viewport()->isVisible(); }));

    // Right-clicks `row` and takes the menu's item, triggering it if it is
    // enabled; whether it was.
    auto contextMenu = [&](int row) {
        bool enabled = false, seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                return;
            }
            poll.stop();
            auto* item = menu->findChild<QAction*>(QStringLiteral("lockOutPlaceAction"));
            seen = item != nullptr && item->text() == QStringLiteral("Lock Out This Place");
            enabled = item != nullptr && item->isEnabled();
            if (enabled) {
                menu->setActiveAction(item);
                item->trigger();
            }
            menu->close();
        });
        poll.start(10);
        const QRect cell = table->visualItemRect(table->item(row, 0));
        emit table->customContextMenuRequested(cell.center());
        EXPECT_TRUE(seen) << "row " << row;
        return enabled;
    };
    EXPECT_FALSE(contextMenu(1)) << "no place where the second alert began";
    EXPECT_EQ(form->lockouts().engine().size(), 0u);
    EXPECT_TRUE(contextMenu(0));
    auto all = form->lockouts().engine().All();
    ASSERT_EQ(all.size(), 2u) << "a lockout for each band lit";
    std::sort(all.begin(), all.end(), [](const lockouts::Lockout& a, const lockouts::Lockout& b) {
        return a.band < b.band;
    });
    EXPECT_EQ(all[0].band, kK);
    EXPECT_EQ(all[1].band, kX);
    for (const auto& l : all) {
        EXPECT_EQ(l.origin, lockouts::Origin::User);
        EXPECT_TRUE(l.locked);
        EXPECT_NEAR(l.place.latitude, 48.137 + 1440e-7, 1e-7) << "the fix before the alert";
        EXPECT_NEAR(l.place.longitude, 11.575, 1e-7);
        ASSERT_TRUE(l.heading);
        EXPECT_NEAR(*l.heading, 45, 0.01);
    }
    auto* note = list->findChild<QLabel*>(QStringLiteral("exportNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("X K locked out at 48.137144, 11.575000."));
    for (const auto& shown : prompt.shown) {
        ADD_FAILURE() << shown.text;
    }
}

}  // namespace
}  // namespace veltra::test
