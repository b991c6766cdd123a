// "Reconnect automatically" at the main window: no box when the line goes,
// one notice, the recording ended, Link Status telling the wait and the
// reconnections, the device taken up again when it returns, and Disconnect
// ending the wait.

#include <QFile>
#include <QLabel>

#include "app/qt/drive_feature.h"
#include "app/qt/link_keeping.h"
#include "gui/app/main_window_harness.h"
#include "recorder/qt/drive_recorder.h"
#include "recorder/qt/link_status_window.h"

namespace veltra {
namespace {

using test::WaitFor;

class KeepingWindowTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        test::MainWindowTest::SetUp();
        device = dir.filePath(QStringLiteral("usb-Veltra_Detector_Cable_A1B2C3-if00-port0"));
        plugIn();
        store.setValue(kPortsSection, "COM1", device.toStdString());
        store.set("AutoReconnect", "1");
        store.set("AutoMute", "0");
        store.set("AutoHide", "0");
    }
    void plugIn() {
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The adapter is pulled: the port closes, the device goes.
    void pull() {
        port.close();
        QFile::remove(device);
    }
    void tick() { form->connection().onWatchdogTick(); }
    QString linkStatus() {
        form->drives().showLinkStatus();
        // Shown already, it reads everything again on its own second only.
        form->findChild<recorder::LinkStatusWindow*>()->refresh();
        auto* text = form->findChild<QLabel*>(QStringLiteral("linkStatusText"));
        return text != nullptr ? text->text() : QString();
    }

    QString device;
};

TEST_F(KeepingWindowTest, ALostLineIsWaitedForAndTakenUpAgainWithoutABox) {
    load();
    ASSERT_TRUE(port.isOpen());
    send(KaAlert());
    tick();
    // The recording's writer takes it up on its own thread.
    ASSERT_TRUE(WaitFor([&] { return !form->drives().recorder().currentDrive().isEmpty(); }));

    pull();
    tick();
    const QString waiting = "Waiting for the detector on " + device;
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(notices, std::vector<QString>{waiting});
    EXPECT_TRUE(WaitFor([&] { return form->drives().recorder().currentDrive().isEmpty(); }));
    EXPECT_TRUE(linkStatus().contains(waiting)) << linkStatus().toStdString();
    EXPECT_TRUE(linkStatus().contains("Reconnections: 0"));

    plugIn();
    ASSERT_TRUE(WaitFor([&] { return port.isOpen(); }));
    send(KaAlert());
    tick();
    EXPECT_FALSE(linkStatus().contains(waiting));
    EXPECT_TRUE(linkStatus().contains("Reconnections: 1 (last at ")) << linkStatus().toStdString();
    // The new connection is a new recording.
    EXPECT_TRUE(WaitFor([&] { return !form->drives().recorder().currentDrive().isEmpty(); }));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(prompt.shown.empty());

    // Disconnect while waiting: the device's return opens nothing.
    pull();
    tick();
    ASSERT_EQ(notices.size(), 2u);
    form->menus().disconnectAction->trigger();
    plugIn();
    EXPECT_FALSE(WaitFor([&] { return port.isOpen(); }, 500));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(KeepingWindowTest, OffTheLossIsReportedInABoxAsAlways) {
    store.set("AutoReconnect", "0");
    load();
    ASSERT_TRUE(port.isOpen());
    pull();
    tick();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "Error: Veltra Scope Not Connected!");
    EXPECT_TRUE(notices.empty());
    plugIn();
    EXPECT_FALSE(WaitFor([&] { return port.isOpen(); }, 500));
}

}  // namespace
}  // namespace veltra
