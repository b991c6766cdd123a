/*
 * Drives Connection against a fake serial port, an in-memory settings store, a fake watchdog
 * timer, prompt and window. Connect writes the port properties in a fixed order, opens the port,
 * sets the line speed through the injected setter, then starts the watchdog; each failing step is
 * shown in an error box and skipped. Each watchdog tick compares the receive count with
 * LastRecvCount. On the first tick where the count has not moved, it stops the timer, shows the
 * loss box, and only after the box is dismissed closes the port and calls the reset callback. The
 * prompt's duringShow hook runs code while a box is up, so re-entrant Connect, Disconnect and
 * ticks can be checked.
 */
#include "port/connection.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "port/port_errors.h"
#include "support/fake_serial_port.h"
#include "support/fakes.h"

namespace veltra {
namespace {

using test::FakeSerialPort;
using Strings = std::vector<std::string>;

// The exact text of the box a tripped watchdog shows.
const std::string kLost = "Error: Veltra Scope Not Connected!";

class ConnectionTest : public ::testing::Test {
protected:
    // Records each requested speed and checks the port is already open, which pins the speed step
    // after open. It returns speedFailure, which reports no error until a test assigns a
    // PortError.
    LineSpeedSetter speedSetter() {
        return [this](SerialPort& p, std::int32_t speed) -> PortResult {
            speeds.push_back(speed);
            EXPECT_TRUE(p.isOpen());
            return speedFailure;
        };
    }
    // Calls recorded on the port, without the property writes.
    Strings portOps() const {
        // Property writes are recorded as "Name=value", so keeping only the bare "open" and
        // "close" entries leaves the open/close sequence.
        Strings ops;
        for (const auto& c : port.calls) {
            if (c == "open" || c == "close") {
                ops.push_back(c);
            }
        }
        return ops;
    }
    Strings texts() const {
        Strings t;
        for (const auto& s : prompt.shown) {
            t.push_back(s.text);
        }
        return t;
    }

    FakeSerialPort port;
    test::MemorySettingsStore store;
    test::FakeTimer watchdogTimer;
    test::FakePrompt prompt;
    test::FakeWindow window;
    // Returned by the receive-count callback; the watchdog compares it with LastRecvCount on each
    // tick.
    std::int32_t recvCount = 0;
    // Counts calls to the reset callback, which Disconnect and a tripped watchdog make.
    int defaults = 0;
    std::vector<std::int32_t> speeds;
    PortResult speedFailure;
    // Declared last so every member it refers to is built before it, members being initialised in
    // declaration order.
    Connection link{port,
                    store,
                    watchdogTimer,
                    prompt,
                    window,
                    [this] { return recvCount; },
                    [this] { ++defaults; },
                    speedSetter()};
};

TEST_F(ConnectionTest, ConnectConfiguresOpensSetsTheSpeedAndWatchesSilently) {
    // The stored port number is written first as CommPort=4, ahead of the fixed settings.
    store.set("CommPort", "4");
    link.Connect();
    EXPECT_EQ(port.calls,
              (Strings{"CommPort=4", "Settings=4800,n,8,1", "DTREnable=0", "EOFEnable=0",
                       "Handshaking=0", "InBufferSize=30000", "InputLen=0", "InputMode=1",
                       "NullDiscard=0", "OutBufferSize=30000", "ParityReplace=?", "RThreshold=1",
                       "RTSEnable=1", "SThreshold=0", "open"}));
    // Settings carries 4800, but the setter is asked separately for 7200, once, after open.
    EXPECT_EQ(speeds, (std::vector<std::int32_t>{7200}));
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_TRUE(watchdogTimer.isActive());
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_TRUE(window.log.empty());

    // Already open: nothing at all.
    port.calls.clear();
    // A second Connect on an open port writes no property, sets no speed and shows nothing.
    link.Connect();
    EXPECT_TRUE(port.calls.empty());
    EXPECT_EQ(speeds.size(), 1u);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ConnectionTest, FailingStepsAreReportedInOrderAndSkipped) {
    // With OnTop set, each error box is bracketed in the window log by dropping and restoring
    // topmost.
    store.set("OnTop", "1");
    // Failures are keyed by property name, so only these two writes fail.
    port.failures["Settings"] = {9003, "bad settings"};
    port.failures["RTSEnable"] = {9020, "no RTS"};
    link.Connect();
    EXPECT_EQ(texts(), (Strings{"Error 9003: bad settings", "Error 9020: no RTS"}));
    for (const auto& s : prompt.shown) {
        EXPECT_EQ(s.title, "Error");
        EXPECT_EQ(s.icon, PromptIcon::Exclamation);
        EXPECT_EQ(s.buttons, PromptButtons::Ok);
    }
    EXPECT_EQ(window.log, (Strings{"nottopmost", "topmost", "nottopmost", "topmost"}));
    // Every step after a failure was still written, and the port opened.
    EXPECT_EQ(port.calls.back(), "open");
    // 14 property writes plus open make 15: a failed write does not stop the later ones.
    EXPECT_EQ(port.calls.size(), 15u);
    EXPECT_TRUE(watchdogTimer.isActive());
}

TEST_F(ConnectionTest, CommPortThatIsNoNumberIsReportedAndTheHeldPortKept) {
    // Empty text and "1e9" are refused like plain letters, so the port number must be a plain
    // integer.
    for (const char* bad : {"abc", "", "1e9"}) {
        port.calls.clear();
        prompt.shown.clear();
        store.set("CommPort", bad);
        // InitPort writes the properties without opening, so no "open" appears in the calls.
        link.InitPort();
        ASSERT_EQ(prompt.shown.size(), 1u) << bad;
        // rfind from position 0 equal to 0 is a prefix test.
        EXPECT_EQ(prompt.shown[0].text.rfind("Error 9030: ", 0), 0u) << prompt.shown[0].text;
        // Appended into one string: "\"" + std::string(bad) + "\"" trips a false
        // -Wrestrict in g++ 12 at -O3.
        const std::string quoted = std::string(1, '"').append(bad).append(1, '"');
        EXPECT_NE(prompt.shown[0].text.find(quoted), std::string::npos);
        // Only the CommPort write is skipped: Settings comes first and 13 writes remain.
        EXPECT_EQ(port.calls.front(), "Settings=4800,n,8,1") << bad;
        EXPECT_EQ(port.calls.size(), 13u);
    }
    // Absent: the reader's default, port 1.
    store.values.clear();
    port.calls.clear();
    link.InitPort();
    EXPECT_EQ(port.calls.front(), "CommPort=1");
}

TEST_F(ConnectionTest, OpenFailureIsReportedAndLeavesTheLinkClosed) {
    // The open step fails; nothing after it may run.
    port.failures["open"] = {9010, "Cannot open /dev/ttyS0: No such file or directory"};
    link.Connect();
    EXPECT_EQ(texts(), (Strings{"Error 9010: Cannot open /dev/ttyS0: No such file or directory"}));
    EXPECT_FALSE(link.IsPortOpen());
    EXPECT_FALSE(watchdogTimer.isActive());
    // The speed setter is never reached when open fails, and the watchdog is not started.
    EXPECT_TRUE(speeds.empty());
}

TEST_F(ConnectionTest, SpeedFailureLeavesThePortOpenButUnwatched) {
    // A failing speed step leaves the port open, but the watchdog is not started.
    speedFailure = PortError{8015, "Could not set port to specified baud rate"};
    link.Connect();
    EXPECT_EQ(texts(), (Strings{"Error 8015: Could not set port to specified baud rate"}));
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_FALSE(watchdogTimer.isActive());

    // Unwatched is still connected: Connect does nothing, Disconnect closes.
    link.Connect();
    // Connect checks only whether the port is open, not whether it is watched, so no second speed
    // is set.
    EXPECT_EQ(speeds.size(), 1u);
    link.Disconnect();
    EXPECT_FALSE(link.IsPortOpen());
    // Disconnect resets and closes without a box; the one box is still the speed error.
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(prompt.shown.size(), 1u);
}

TEST_F(ConnectionTest, DisconnectStopsClosesAndResetsSilentlyInAnyState) {
    // Disconnect before any Connect still calls the reset callback but closes no port.
    link.Disconnect();
    EXPECT_EQ(defaults, 1);
    EXPECT_TRUE(portOps().empty());

    link.Connect();
    link.Disconnect();
    EXPECT_FALSE(watchdogTimer.isActive());
    EXPECT_EQ(portOps(), (Strings{"open", "close"}));
    EXPECT_EQ(defaults, 2);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ConnectionTest, WatchdogPassesWhileTheCountMovesAndTripsOnTheFirstStillTick) {
    link.Connect();
    // The count moved from 0 to 5, so the tick passes and records 5.
    recvCount = 5;
    watchdogTimer.tick();
    EXPECT_EQ(link.LastRecvCount, 5);
    recvCount = 0;  // the count wrapped: still a move
    watchdogTimer.tick();
    EXPECT_EQ(link.LastRecvCount, 0);
    EXPECT_TRUE(prompt.shown.empty());

    store.set("OnTop", "1");
    // Runs while the loss box is up: the timer is already stopped and topmost dropped, but the
    // port is still open and no reset has happened, so close and reset follow the dismissal.
    prompt.duringShow = [&] {
        // Stopped before the message, port still open while it is up.
        EXPECT_FALSE(watchdogTimer.isActive());
        EXPECT_TRUE(port.isOpen());
        EXPECT_FALSE(window.topMost);
        EXPECT_EQ(defaults, 0);
    };
    watchdogTimer.tick();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].title, "Veltra Scope");
    EXPECT_EQ(prompt.shown[0].text, kLost);
    EXPECT_EQ(prompt.shown[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompt.shown[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(window.log, (Strings{"nottopmost", "topmost"}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(watchdogTimer.isActive());
    EXPECT_EQ(defaults, 1);
    // LastRecvCount keeps the still value 0 that tripped it.
    EXPECT_EQ(link.LastRecvCount, 0);
}

TEST_F(ConnectionTest, FirstTickWithoutDataReportsTheLossOnce) {
    link.Connect();
    // However long the message stays up, no second one follows.
    prompt.duringShow = [&] {
        for (int i = 0; i < 5; ++i) {
            watchdogTimer.tick();
        }
    };
    watchdogTimer.tick();
    EXPECT_EQ(texts(), (Strings{kLost}));
    EXPECT_EQ(portOps(), (Strings{"open", "close"}));
}

TEST_F(ConnectionTest, DataArrivingWhileTheMessageIsUpIsStillReceived) {
    std::vector<std::uint8_t> received;
    // The port's receive handler keeps running during the modal box; it appends the bytes and
    // moves the count.
    port.setReceiveHandler([&](int event, std::span<const std::uint8_t> bytes) {
        EXPECT_EQ(event, kCommEventReceive);
        received.insert(received.end(), bytes.begin(), bytes.end());
        ++recvCount;
    });
    link.Connect();
    const std::uint8_t frame[] = {0xFE, 0x01};
    // Bytes are delivered mid-box, yet the loss already decided is still carried out.
    prompt.duringShow = [&] { port.receive(frame); };
    watchdogTimer.tick();
    EXPECT_EQ(received, (std::vector<std::uint8_t>{0xFE, 0x01}));
    // Closed all the same once the message is dismissed.
    EXPECT_FALSE(port.isOpen());
}

TEST_F(ConnectionTest, CountsSurviveReconnectingSoAMovedCountBuysOneTick) {
    link.Connect();
    // LastRecvCount is 0 from this connection and is not reset by the next Connect.
    watchdogTimer.tick();  // trips: no data
    ASSERT_EQ(prompt.shown.size(), 1u);
    recvCount = 7;  // moved after the last tick of that connection
    link.Connect();
    // 7 differs from the kept 0, so this tick passes and records 7; the next sees 7 again and
    // trips.
    watchdogTimer.tick();
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(link.LastRecvCount, 7);
    watchdogTimer.tick();
    EXPECT_EQ(prompt.shown.size(), 2u);
}

TEST_F(ConnectionTest, ANewConnectionMadeWhileTheMessageIsUpIsLeftAlone) {
    link.Connect();
    // While the loss box is up, the user disconnects and connects again. The close pending from
    // the loss must then leave the new connection open and watched.
    prompt.duringShow = [&] {
        // Cleared first so the nested calls cannot re-enter this hook.
        prompt.duringShow = nullptr;
        link.Disconnect();
        recvCount = 3;
        link.Connect();
    };
    watchdogTimer.tick();
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(watchdogTimer.isActive());
    EXPECT_EQ(portOps(), (Strings{"open", "close", "open"}));
}

TEST_F(ConnectionTest, ConnectFromWithinItsOwnErrorBoxDoesNothing) {
    port.failures["Settings"] = {9003, "bad settings"};
    // Connect called from inside its own error box returns at once: one open, one speed request.
    prompt.duringShow = [&] { link.Connect(); };
    link.Connect();
    EXPECT_EQ(texts(), (Strings{"Error 9003: bad settings"}));
    EXPECT_EQ(portOps(), (Strings{"open"}));
    EXPECT_EQ(speeds.size(), 1u);
}

TEST_F(ConnectionTest, ABusyDeviceThatMayFreeItselfIsTriedOnceMoreAfterTheWait) {
    int waits = 0;
    // The busy-wait hook runs between a busy open and the single retry; here the blocker is
    // cleared during the wait.
    link.setBusyWait([&] {
        ++waits;
        port.failures.clear();  // the prober let go meanwhile
    });
    // OpenFailure builds the open error from the device path, an errno and its message, optionally
    // with a detail naming the holder.
    port.failures["open"] =
        port_errors::OpenFailure("/dev/ttyACM0", EBUSY, "Device or resource busy");
    link.Connect();
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_TRUE(prompt.shown.empty());
    link.Disconnect();

    // Still busy after the wait: told once, after one wait.
    link.setBusyWait([&] { ++waits; });
    port.failures["open"] =
        port_errors::OpenFailure("/dev/ttyACM0", EBUSY, "Device or resource busy");
    link.Connect();
    EXPECT_EQ(waits, 2);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("in use by another program"), std::string::npos);

    // Held by a program that is no prober: told at once, naming it.
    port.failures["open"] = port_errors::OpenFailure(
        "/dev/ttyUSB0", EBUSY, "Device or resource busy",
        "program 4242 (minicom) holds it through a lock file /run/lock/LCK..ttyUSB0");
    link.Connect();
    EXPECT_EQ(waits, 2);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_NE(prompt.shown[1].text.find("another program (program 4242 (minicom) holds it"),
              std::string::npos)
        << prompt.shown[1].text;

    // Held by ModemManager: it lets go, so it is waited for.
    port.failures["open"] =
        port_errors::OpenFailure("/dev/ttyACM0", EBUSY, "busy",
                                 "program 812 (ModemManager) holds it through an open "
                                 "descriptor");
    link.Connect();
    EXPECT_EQ(waits, 3);

    // A Disconnect during the wait stands: nothing is opened after it.
    link.setBusyWait([&] {
        port.failures.clear();
        link.Disconnect();
    });
    port.failures["open"] =
        port_errors::OpenFailure("/dev/ttyACM0", EBUSY, "Device or resource busy");
    link.Connect();
    EXPECT_FALSE(link.IsPortOpen());
}

}  // namespace
}  // namespace veltra
