// The connection with the real port, a real one-second timer and a
// pseudo-terminal playing the detector.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/qt/qt_timer.h"
#include "port/baud_rate.h"
#include "port/connection.h"
#include "port/qt/qt_serial_port.h"
#include "port_pty.h"
#include "support/fakes.h"
#include "support/qt_wait.h"

namespace veltra {
namespace {

// Counts the ticks of the real timer it passes on.
class CountingTimer : public Timer {
public:
    // The wrapper only adds counting: start, stop and isActive go straight to inner_, so the
    // Connection runs on the real QtTimer's behaviour.
    void start() override { inner_.start(); }
    void stop() override { inner_.stop(); }
    bool isActive() const override { return inner_.isActive(); }
    void setOnTick(std::function<void()> handler) override {
        // The lambda captures this, so the CountingTimer must outlive inner_'s ticks; ticks rises
        // before the handler runs, within the same call, so a test that sees ticks >= 3 has also
        // seen three handler runs.
        inner_.setOnTick([this, handler = std::move(handler)] {
            ++ticks;
            handler();
        });
    }
    int ticks = 0;

private:
    QtTimer inner_;
};

class ConnectionOnPty : public ::testing::Test {
protected:
    // CommPort "3" picks COM3, and COM3 is mapped to the pty's path, so Connect opens the pty
    // rather than a real device; pty.ok() is asserted first because the path is meaningless
    // without it.
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        store.set("CommPort", "3");
        store.setValue(kPortsSection, "COM3", pty.path());
        // Each delivery bumps recvCount and adds its length to received; the Connection reads
        // recvCount through the lambda given to link, so the count keeps rising only while bytes
        // arrive.
        port.setReceiveHandler([this](int, std::span<const std::uint8_t> bytes) {
            ++recvCount;  // the receive path's moving count
            received += bytes.size();
        });
    }
    // Plays a detector that keeps talking, a few bytes every 100 ms.
    void startTalking() {
        // A write every 100 ms puts several writes between two watchdog ticks.
        talker.setInterval(100);
        // Each call adds another connection, so calling startTalking twice would write twice per
        // timeout; each test calls it at most once.
        QObject::connect(&talker, &QTimer::timeout, [this] {
            const std::uint8_t bytes[] = {0xFE, 0x00, 0x1A};
            // Written at the pty's other end, these bytes arrive at the opened port and its
            // receive handler.
            pty.write(bytes);
        });
        talker.start();
    }

    // Members are built in declaration order, so pty, store, port, timer, prompt and window exist
    // before link takes references to them, and link is destroyed first.
    test::Pty pty;
    test::MemorySettingsStore store;
    QtSerialPort port{store};
    CountingTimer watchdogTimer;
    test::FakePrompt prompt;
    test::FakeWindow window;
    std::int32_t recvCount = 0;
    std::size_t received = 0;
    // Counts calls of the last callback given to Connection; after one trip the tests expect
    // exactly one.
    int defaults = 0;
    QTimer talker;
    Connection link{port,
                    store,
                    watchdogTimer,
                    prompt,
                    window,
                    [this] { return recvCount; },
                    [this] { ++defaults; }};
};

TEST_F(ConnectionOnPty, ConnectPutsTheLineAt7200AndDtrChangesKeepIt) {
    link.Connect();
    // The streamed message is evaluated only when the assertion fails, when shown is non-empty, so
    // shown[0] is never read on an empty list.
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;
    ASSERT_TRUE(link.IsPortOpen());
    // Both ends are checked: the pty's slave and the port's own handle must report 7200.
    EXPECT_EQ(ReadLineSpeed(pty.slave()), 7200);
    EXPECT_EQ(ReadLineSpeed(port.nativeHandle()), 7200);
    // The mute pulse drives DTR on the open port; the library must not
    // re-apply the 4800 of the settings string on the way.
    for (bool on : {true, false, true, false}) {
        // Each DTR change is checked for a false result and for the line still being at 7200.
        ASSERT_FALSE(port.setDtrEnable(on));
        EXPECT_EQ(ReadLineSpeed(pty.slave()), 7200);
    }
    link.Disconnect();
    EXPECT_FALSE(link.IsPortOpen());
}

TEST_F(ConnectionOnPty, WatchdogStaysQuietWhileDataFlowsAndTripsWhenTheLineFallsSilent) {
    link.Connect();
    ASSERT_TRUE(link.IsPortOpen());
    startTalking();
    // Three ticks with data flowing and no prompt show the watchdog passing over a count that
    // keeps moving.
    ASSERT_TRUE(test::WaitUntil([&] { return watchdogTimer.ticks >= 3; }));
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_GT(received, 0u);

    // Runs while the box is up: the port must still be open then, yet be closed once the box
    // returns, so the box comes before the close.
    prompt.duringShow = [&] { EXPECT_TRUE(port.isOpen()); };
    talker.stop();
    ASSERT_TRUE(test::WaitUntil([&] { return !prompt.shown.empty(); }));
    EXPECT_EQ(prompt.shown[0].text, "Error: Veltra Scope Not Connected!");
    EXPECT_EQ(prompt.shown[0].title, "Veltra Scope");
    EXPECT_FALSE(link.IsPortOpen());
    EXPECT_FALSE(watchdogTimer.isActive());
    EXPECT_EQ(defaults, 1);

    // Reconnecting works, and a silent line trips again.
    link.Connect();
    ASSERT_TRUE(link.IsPortOpen());
    ASSERT_TRUE(test::WaitUntil([&] { return prompt.shown.size() == 2; }));
    EXPECT_FALSE(link.IsPortOpen());
}

TEST_F(ConnectionOnPty, ADetectorThatGoesAwayTripsTheWatchdog) {
    link.Connect();
    startTalking();
    // Data must have reached the connection before the detector leaves, so the trip comes from the
    // loss and not from a line that never spoke.
    ASSERT_TRUE(test::WaitUntil([&] { return received > 0; }));
    talker.stop();
    // With the talker stopped and the master closed, the port has no peer; the watchdog still
    // gives exactly one prompt and one defaults call.
    pty.closeMaster();
    ASSERT_TRUE(test::WaitUntil([&] { return !prompt.shown.empty(); }));
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "Error: Veltra Scope Not Connected!");
    EXPECT_FALSE(link.IsPortOpen());
    EXPECT_EQ(defaults, 1);
}

TEST_F(ConnectionOnPty, AMissingDeviceIsReportedWithTheSystemsReason) {
    store.set("CommPort", "9");
    store.setValue(kPortsSection, "COM9", "/nonexistent/ttyVS9");
    link.Connect();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].title, "Error");
    // rfind with a start of 0 looks only at position 0, so it returns 0 just when the text begins
    // with the prefix; the system's wording after it is left free.
    EXPECT_EQ(prompt.shown[0].text.rfind("Error 9010: Cannot open /nonexistent/ttyVS9: "
                                         "No such file or directory.",
                                         0),
              0u)
        << prompt.shown[0].text;
    EXPECT_FALSE(link.IsPortOpen());
    // A failed open leaves the watchdog timer stopped.
    EXPECT_FALSE(watchdogTimer.isActive());
}

}  // namespace
}  // namespace veltra
