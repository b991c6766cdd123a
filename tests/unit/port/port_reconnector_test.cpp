#include "port/reconnector.h"

#include <gtest/gtest.h>

#include <set>

#include "support/fake_serial_port.h"
#include "support/fakes.h"

namespace veltra {
namespace {

using Strings = std::vector<std::string>;

const std::string kDevice = "/dev/serial/by-id/usb-Maker_Adapter_A1-if00-port0";
const std::string kLost = "Error: Veltra Scope Not Connected!";
const std::string kWaiting = "Waiting for the detector on " + kDevice;

class FakeDeviceWatch : public DeviceWatch {
public:
    void watch(const std::string& path, std::function<void()> changed) override {
        watched = path;
        changed_ = std::move(changed);
        ++arms;
    }
    void stop() override {
        watched.clear();
        changed_ = nullptr;
    }
    // Something changed in the watched folders.
    void fire() {
        if (changed_) {
            auto changed = changed_;
            changed();
        }
    }
    std::string watched;
    int arms = 0;

private:
    std::function<void()> changed_;
};

class ReconnectorTest : public ::testing::Test {
protected:
    ReconnectorTest() {
        store.set("AutoReconnect", "1");
        present.insert(kDevice);
        link.setKeeper(&keeper);
    }
    int opens() const {
        int n = 0;
        for (const auto& c : port.calls) {
            n += c == "open";
        }
        return n;
    }
    // Connected and streaming, as after a Connect by hand.
    void streaming() {
        link.Connect();
        ++recvCount;
        watchdogTimer.tick();
        ASSERT_TRUE(port.isOpen());
        ASSERT_TRUE(prompt.shown.empty());
    }
    // The adapter is pulled: the port closes itself, the device goes.
    void unplug() {
        port.close();
        present.erase(kDevice);
    }
    void plugBackIn() {
        present.insert(kDevice);
        watch.fire();
    }

    test::FakeSerialPort port;
    test::MemorySettingsStore store;
    test::FakeTimer watchdogTimer;
    test::FakeTimer retryTimer;
    test::FakePrompt prompt;
    test::FakeWindow window;
    test::FakeTimeOfDay timeOfDay;
    FakeDeviceWatch watch;
    std::set<std::string> present;
    std::string chosen = kDevice;  // the device the port in use stands for
    std::int32_t recvCount = 0;
    int defaults = 0;
    int linesGone = 0;
    Strings notices;
    Connection link{port,
                    store,
                    watchdogTimer,
                    prompt,
                    window,
                    [this] { return recvCount; },
                    [this] { ++defaults; },
                    [](SerialPort&, std::int32_t) { return PortResult(); }};
    Reconnector keeper{
        link,
        store,
        watch,
        retryTimer,
        timeOfDay,
        {[this] { return chosen; }, [this](const std::string& p) { return present.count(p) > 0; },
         [this](const std::string& text) { notices.push_back(text); }, [this] { ++linesGone; }}};
};

TEST_F(ReconnectorTest, WithTheOptionOffALossIsReportedAsAlways) {
    store.set("AutoReconnect", "0");
    streaming();
    unplug();
    watchdogTimer.tick();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, kLost);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(linesGone, 0);
    EXPECT_EQ(watch.arms, 0);
    EXPECT_EQ(keeper.state(), Reconnector::State::Idle);
}

TEST_F(ReconnectorTest, ALostDeviceIsWaitedForAndReopenedWhenItReturns) {
    streaming();
    const int defaultsBefore = defaults;
    unplug();
    watchdogTimer.tick();

    // No box: dark face, recording over, one notice, the watch armed.
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(defaults, defaultsBefore + 1);
    EXPECT_EQ(linesGone, 1);
    EXPECT_EQ(notices, Strings{kWaiting});
    EXPECT_EQ(keeper.waitingText(), kWaiting);
    EXPECT_EQ(keeper.state(), Reconnector::State::Absent);
    EXPECT_EQ(watch.watched, kDevice);
    EXPECT_FALSE(watchdogTimer.isActive());

    // Changes that do not bring the device back open nothing.
    const int opensBefore = opens();
    watch.fire();
    watch.fire();
    retryTimer.tick();
    EXPECT_EQ(opens(), opensBefore);
    EXPECT_FALSE(retryTimer.isActive());

    plugBackIn();
    EXPECT_EQ(opens(), opensBefore + 1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(watchdogTimer.isActive());
    EXPECT_EQ(keeper.state(), Reconnector::State::Listening);
    EXPECT_TRUE(watch.watched.empty());

    // Quiet for a while after the return: still listening, nothing shown.
    watchdogTimer.tick();
    watchdogTimer.tick();
    EXPECT_EQ(keeper.reconnections(), 0);
    ++recvCount;
    watchdogTimer.tick();
    EXPECT_EQ(keeper.state(), Reconnector::State::Idle);
    EXPECT_EQ(keeper.reconnections(), 1);
    EXPECT_EQ(keeper.lastReconnection(), "9:41:07 PM");
    EXPECT_TRUE(keeper.waitingText().empty());
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(prompt.shown.empty());

    // The next loss is a loss again, told again.
    unplug();
    watchdogTimer.tick();
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(linesGone, 2);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ReconnectorTest, AQuietDetectorOnAPresentAdapterIsListenedToNotReopened) {
    streaming();
    watchdogTimer.tick();   // silence: the detector is switched off
    EXPECT_EQ(opens(), 2);  // the first Connect and one reopening
    EXPECT_EQ(keeper.state(), Reconnector::State::Listening);
    EXPECT_EQ(notices, Strings{kWaiting});
    for (int i = 0; i < 30; ++i) {
        watchdogTimer.tick();
    }
    EXPECT_EQ(opens(), 2);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(prompt.shown.empty());

    ++recvCount;
    watchdogTimer.tick();
    EXPECT_EQ(keeper.reconnections(), 1);

    // Listening, the adapter is pulled: it is waited for.
    watchdogTimer.tick();
    ASSERT_EQ(keeper.state(), Reconnector::State::Listening);
    unplug();
    watchdogTimer.tick();
    EXPECT_EQ(keeper.state(), Reconnector::State::Absent);
    EXPECT_EQ(watch.watched, kDevice);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(notices.size(), 2u);
}

// While listening, the line hangs up but the device stays (a Bluetooth
// serial link whose far end went, a bound device node): no change to the
// device will ever come, so it is tried as after any other loss.
TEST_F(ReconnectorTest, AHangUpWhileListeningOnADeviceStillThereIsTriedAgain) {
    streaming();
    watchdogTimer.tick();  // quiet: reopened, listening
    ASSERT_EQ(keeper.state(), Reconnector::State::Listening);
    const int before = opens();

    port.close();  // hung up; the node is still there
    watchdogTimer.tick();
    EXPECT_EQ(opens(), before + 1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(keeper.state(), Reconnector::State::Listening);

    // It will not open yet: tried once a second, as a busy device is.
    port.close();
    port.failures["open"] = {9012, "Cannot open: Device or resource busy"};
    watchdogTimer.tick();
    EXPECT_EQ(keeper.state(), Reconnector::State::Absent);
    EXPECT_TRUE(retryTimer.isActive());
    port.failures.clear();
    retryTimer.tick();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(keeper.state(), Reconnector::State::Listening);
    ++recvCount;
    watchdogTimer.tick();
    EXPECT_EQ(keeper.state(), Reconnector::State::Idle);
    EXPECT_EQ(keeper.reconnections(), 1);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ReconnectorTest, ManualDisconnectWhileWaitingEndsTheWaitUntilTheNextConnect) {
    streaming();
    unplug();
    watchdogTimer.tick();
    ASSERT_EQ(keeper.state(), Reconnector::State::Absent);

    link.Disconnect();
    EXPECT_EQ(keeper.state(), Reconnector::State::Idle);
    EXPECT_TRUE(watch.watched.empty());
    present.insert(kDevice);
    watch.fire();
    retryTimer.tick();
    EXPECT_FALSE(port.isOpen());

    // Disconnect while listening closes the port for good too.
    link.Connect();
    watchdogTimer.tick();
    ASSERT_EQ(keeper.state(), Reconnector::State::Listening);
    link.Disconnect();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(keeper.state(), Reconnector::State::Idle);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ReconnectorTest, ADeviceThatReturnsBusyIsTriedOnceASecondThenNowAndThenWhileItIsThere) {
    streaming();
    unplug();
    watchdogTimer.tick();
    port.failures["open"] = {9012, "Cannot open: Device or resource busy"};
    plugBackIn();
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(retryTimer.isActive());
    const int opensBefore = opens();
    retryTimer.tick();
    retryTimer.tick();
    EXPECT_EQ(opens(), opensBefore + 2);
    port.failures.clear();
    retryTimer.tick();
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(retryTimer.isActive());
    EXPECT_TRUE(prompt.shown.empty());

    // One that stays busy is tried less often after the quick retries, but
    // never given up while it is there: whoever holds it may let go without
    // any change the device watch sees. A change is still acted on at once.
    unplug();
    watchdogTimer.tick();
    port.failures["open"] = {9012, "busy"};
    plugBackIn();
    const int plugged = opens();
    for (int i = 0; i < Reconnector::kRetries; ++i) {
        retryTimer.tick();
    }
    EXPECT_EQ(opens(), plugged + Reconnector::kRetries);
    const int afterRetries = opens();
    for (int i = 0; i < 2 * Reconnector::kSlowRetrySeconds; ++i) {
        EXPECT_TRUE(retryTimer.isActive());
        retryTimer.tick();
    }
    EXPECT_EQ(opens(), afterRetries + 2);
    watch.fire();
    EXPECT_EQ(opens(), afterRetries + 3);
    EXPECT_TRUE(prompt.shown.empty());

    // The holder lets go: the next slow try opens it, and the trying ends.
    port.failures.clear();
    for (int i = 0; i < Reconnector::kSlowRetrySeconds && !port.isOpen(); ++i) {
        retryTimer.tick();
    }
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(retryTimer.isActive());

    // A device that is gone is not tried at all: the watch says when it is back.
    unplug();
    watchdogTimer.tick();
    const int gone = opens();
    for (int i = 0; i < 3 * Reconnector::kSlowRetrySeconds; ++i) {
        retryTimer.tick();
    }
    EXPECT_EQ(opens(), gone);
    EXPECT_FALSE(retryTimer.isActive());
}

TEST_F(ReconnectorTest, StartUpWaitsForAMissingDeviceOnlyWithTheOptionOn) {
    present.clear();
    port.failures["open"] = {9010, "Cannot open: No such file or directory"};
    keeper.ConnectAtStart();
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(opens(), 0);
    EXPECT_EQ(notices, Strings{kWaiting});
    EXPECT_EQ(keeper.state(), Reconnector::State::Absent);

    port.failures.clear();
    plugBackIn();
    ++recvCount;
    watchdogTimer.tick();
    EXPECT_EQ(keeper.state(), Reconnector::State::Idle);
    // The first connection is no reconnection.
    EXPECT_EQ(keeper.reconnections(), 0);
    link.Disconnect();

    store.set("AutoReconnect", "0");
    present.clear();
    port.failures["open"] = {9010, "Cannot open: No such file or directory"};
    keeper.ConnectAtStart();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "Error 9010: Cannot open: No such file or directory");
}

TEST_F(ReconnectorTest, ALossAndReturnDuringAnotherModalBoxNeedNoBoxOfTheirOwn) {
    streaming();
    prompt.duringShow = [this] {
        prompt.duringShow = nullptr;
        unplug();
        watchdogTimer.tick();
        plugBackIn();
        ++recvCount;
        watchdogTimer.tick();
    };
    prompt.show("Settings", "a box of the user's", PromptIcon::Information, PromptButtons::Ok);
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(keeper.state(), Reconnector::State::Idle);
    EXPECT_EQ(keeper.reconnections(), 1);
}

TEST_F(ReconnectorTest, TheOptionSwitchedOffWhileWaitingEndsTheWait) {
    streaming();
    watchdogTimer.tick();
    ASSERT_EQ(keeper.state(), Reconnector::State::Listening);
    store.set("AutoReconnect", "0");
    keeper.settingsChanged();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(watchdogTimer.isActive());
    EXPECT_EQ(keeper.state(), Reconnector::State::Idle);

    // Off while the old box of a loss is up, the keeper stays out of it.
    store.set("AutoReconnect", "1");
    link.Connect();
    store.set("AutoReconnect", "0");
    watchdogTimer.tick();
    watchdogTimer.tick();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, kLost);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(ReconnectorTest, AnotherDeviceChosenWhileWaitingIsTheOneWaitedFor) {
    streaming();
    unplug();
    watchdogTimer.tick();
    ASSERT_EQ(watch.watched, kDevice);

    const std::string other = "/dev/serial/by-id/usb-Other_Cable_B2-if00-port0";
    chosen = other;  // the port dialog's OK
    watch.fire();
    EXPECT_EQ(watch.watched, other);
    EXPECT_EQ(keeper.waitingText(), "Waiting for the detector on " + other);
    EXPECT_FALSE(port.isOpen());
    present.insert(other);
    watch.fire();
    EXPECT_TRUE(port.isOpen());
}

}  // namespace
}  // namespace veltra
