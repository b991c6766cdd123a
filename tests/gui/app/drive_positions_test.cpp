// Positions at the program: a live drive keeps the track gpsd gives, Link
// Status tells the fix, and a replayed drive shows where each moment was.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTimer>
#include <fstream>

#include "app/qt/drive_feature.h"
#include "gps/qt/gpsd_client.h"
#include "gps/track_file.h"
#include "main_window_harness.h"
#include "recorder/qt/drive_recorder.h"
#include "recorder/qt/link_status_window.h"
#include "recorder/qt/replay_session.h"
#include "support/gpsfake.h"

namespace veltra {
namespace {

using test::MainWindowTest;
using test::WaitFor;

class DrivePositionsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Points XDG_DATA_HOME at a folder under the test's own directory, keeping the old value
        // so TearDown can put it back.
        oldDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", oldDataHome_); }
    // Gives an empty string when the label is missing, so the contains() checks fail instead of
    // crashing.
    QString linkStatus() {
        auto* label = form->findChild<QLabel*>(QStringLiteral("linkStatusText"));
        return label ? label->text() : QString();
    }
    QByteArray oldDataHome_;
};

TEST_F(DrivePositionsTest, ALiveDriveKeepsItsTrackAndLinkStatusTellsTheFix) {
    const int gpsdPort = test::FreePort();
    // Nothing listens on this free port yet, so Link Status first reports that there is no gpsd.
    store.set("GpsdAddress", QStringLiteral("127.0.0.1:%1").arg(gpsdPort).toStdString());
    load();
    // The detector sends from the start, as in a car: the link stays up.
    const auto frame = EncodeFrame(DisplayState{});
    // An idle frame every 35 ms keeps the detector link up while gpsd comes and goes.
    QTimer detector;
    QObject::connect(&detector, &QTimer::timeout, [&] { port.receive(frame); });
    detector.start(35);
    ASSERT_TRUE(WaitFor([&] { return port.isOpen(); }));
    form->drives().showLinkStatus();
    EXPECT_TRUE(WaitFor(
        [&] { return linkStatus().contains(QStringLiteral("GPS: No gpsd at 127.0.0.1:")); }));
    // A missing gpsd appears only in Link Status and raises no message box.
    EXPECT_TRUE(prompt.shown.empty()) << "no gpsd is no box";

    const QString log = QStringLiteral(VELTRA_TEST_DATA "/gps/bu353s4.log");
    test::Gpsfake fake(gpsdPort, log, 0.05);
    ASSERT_TRUE(fake.start());
    ASSERT_TRUE(fake.waitServing());
    // Allows up to 20 s for the first fix; on failure it prints the client's state as an integer.
    ASSERT_TRUE(WaitFor([&] { return bool(form->drives().gpsd().freshest()); }, 20000))
        << "the window's gpsd client is " << int(form->drives().gpsd().state());
    // A few seconds of the drive with fixes coming in.
    const std::uint64_t before = form->drives().recorder().currentBytes();
    // More than 2000 new bytes means a few seconds of drive were recorded while fixes arrived.
    ASSERT_TRUE(
        WaitFor([&] { return form->drives().recorder().currentBytes() > before + 2000; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return linkStatus().contains(QStringLiteral("GPS: 3D fix")); }));
    // Flushes the recorder first so the track file on disk holds the points before it is read.
    form->drives().recorder().flush();
    const std::string drive = form->drives().recorder().currentDrive().toStdString();
    ASSERT_FALSE(drive.empty());
    const auto track = gps::ReadTrackFile(gps::TrackPathFor(drive));
    ASSERT_FALSE(track.empty());
    const auto expected = test::CheckedPositions(log + QStringLiteral(".chk"));
    // Each point's byte offset must lie within the recorded bytes, and its position must match one
    // listed in the log's .chk file to within 1e-7 degrees.
    for (const auto& p : track) {
        EXPECT_LE(p.at, form->drives().recorder().currentBytes());
        bool known = false;
        for (const auto& [lat, lon] : expected) {
            known = known || (std::abs(lat - p.fix.latitude) < 1e-7 &&
                              std::abs(lon - p.fix.longitude) < 1e-7);
        }
        EXPECT_TRUE(known) << p.fix.latitude << ", " << p.fix.longitude;
    }
}

TEST_F(DrivePositionsTest, AReplayShowsWhereEachMomentWasAndPlacesItsAlerts) {
    // With no auto-connect and gpsd pointed at port 1, no live fix can reach the replay; km/h
    // fixes the unit in the expected label.
    store.set("AutoConnect", "0");
    store.set("SpeedUnit", "km/h");
    store.set("GpsdAddress", "127.0.0.1:1");
    load();
    std::string bytes;
    auto hold = [&](const DisplayState& s, int seconds) {
        const auto frame = EncodeFrame(s);
        // Holds a state for seconds*720/frame.size() whole frames, about 720 bytes a second, so
        // the drive runs roughly 25 s with Ka from 10 s to 15 s.
        for (int i = 0; i < seconds * 720 / int(frame.size()); ++i) {
            bytes.append(frame.begin(), frame.end());
        }
    };
    hold(DisplayState{}, 10);
    hold(KaAlert(), 5);
    hold(DisplayState{}, 10);
    const QString path = dir.filePath(QStringLiteral("2024-05-01_14-00-00.vsdrive"));
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    // A point a second for the first 12 s, heading east at 20 m/s.
    std::ofstream track(gps::TrackPathFor(path.toStdString()), std::ios::binary);
    const auto header = gps::EncodeTrackHeader(1714572000);
    track.write(reinterpret_cast<const char*>(header.data()), header.size());
    // Writes 13 points, s = 0..12, at byte s*720, with longitude rising 0.0001 per second.
    for (int s = 0; s <= 12; ++s) {
        gps::TrackPoint p;
        p.at = std::uint64_t(s) * 720;
        p.fix.mode = gps::FixMode::ThreeD;
        p.fix.time = 1714572000 + s;
        p.fix.latitude = 47.5;
        p.fix.longitude = 8.0 + s * 0.0001;
        p.fix.speed = 20;
        p.fix.track = 90;
        const auto r = gps::EncodeTrackPoint(p, 1714572000);
        track.write(reinterpret_cast<const char*>(r.data()), r.size());
    }
    track.close();

    ASSERT_TRUE(form->drives().startReplay(path));
    auto* session = form->drives().session();
    session->pause();
    // 3700 bytes lies between the points at 3600 and 4320, so the label shows the 5 s point:
    // longitude 8.0005, and 20 m/s is 72 km/h.
    session->seek(5 * 720 + 100);
    EXPECT_EQ(child<QLabel>("placeLabel")->text(),
              QStringLiteral("47.500000, 8.000500, 72 km/h, heading 90\u00b0"));
    // 14400 bytes is well past the last point at 8640, so no place is shown.
    session->seek(20 * 720);  // the fix was lost at 12 s
    EXPECT_EQ(child<QLabel>("placeLabel")->text(), QString());
    ASSERT_EQ(session->alerts().size(), 1u);
    ASSERT_TRUE(session->alerts()[0].startFix);
    // The alert begins at 10 s, whose point has longitude 8.0 + 10*0.0001 = 8.001.
    EXPECT_NEAR(session->alerts()[0].startFix->longitude, 8.001, 1e-9);
    EXPECT_FALSE(session->alerts()[0].endFix) << "ended at 15 s, 3 s after the last fix";

    // File > Export Drive... writes the map the suffix asks for.
    const QString gpx = dir.filePath(QStringLiteral("drive.gpx"));
    // The upper-case suffix still selects KML.
    const QString kml = dir.filePath(QStringLiteral("drive.KML"));
    ASSERT_TRUE(form->drives().exportDrive(path, gpx));
    ASSERT_TRUE(form->drives().exportDrive(path, kml));
    auto read = [](const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };
    // One trkpt for each of the 13 track points, and the Ka alert appears as a named point.
    EXPECT_EQ(read(gpx).count(QStringLiteral("<trkpt ")), 13);
    EXPECT_TRUE(read(gpx).contains(QStringLiteral("<name>Ka 2/8</name>")));
    EXPECT_TRUE(read(kml).contains(QStringLiteral("<LineString>")));
    EXPECT_TRUE(prompt.shown.empty());
    // A drive that is not there is told, and nothing is written.
    EXPECT_FALSE(form->drives().exportDrive(dir.filePath(QStringLiteral("gone.vsdrive")),
                                            dir.filePath(QStringLiteral("gone.gpx"))));
    // The missing drive is reported in exactly one prompt.
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone.gpx"))));
}

}  // namespace
}  // namespace veltra
