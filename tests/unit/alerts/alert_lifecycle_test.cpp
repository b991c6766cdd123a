#include "alerts/alert_lifecycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "support/fake_serial_port.h"
#include "support/fakes.h"

namespace veltra {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::FakeEventPump;
using test::FakeSerialPort;
using test::FakeTimer;
using test::FakeWindow;
using test::MemorySettingsStore;

// Records the clock at every DTR change, so the pulse length can be read.
class TimedPort : public FakeSerialPort {
public:
    explicit TimedPort(const FakeClock& clock) : clock_(clock) {}
    PortResult setDtrEnable(bool on) override {
        changes.push_back({on, clock_.now()});
        return FakeSerialPort::setDtrEnable(on);
    }
    struct Change {
        bool on;
        std::chrono::nanoseconds at;
    };
    std::vector<Change> changes;

private:
    const FakeClock& clock_;
};

class AlertLifecycleTest : public ::testing::Test {
protected:
    AlertLifecycleTest() {
        // Every round of pending events takes a little time.
        pump.hook = [this] { clock.advance(step); };
    }
    int pulses() const {
        int n = 0;
        for (bool on : port.dtrHistory) {
            n += on ? 1 : 0;
        }
        return n;
    }
    // Ticks autoMuteTimer until a pulse goes out; returns the tick that sent it.
    int ticksUntilMute(int limit = 200) {
        const int before = pulses();
        for (int t = 1; t <= limit; ++t) {
            autoMuteTimer.tick();
            if (pulses() != before) {
                return t;
            }
        }
        return -1;
    }
    int ticksUntilMinimised(int limit = 200) {
        window.state = WindowState::Normal;
        for (int t = 1; t <= limit; ++t) {
            autoHideTimer.tick();
            if (window.state == WindowState::Minimised) {
                return t;
            }
        }
        return -1;
    }

    MemorySettingsStore store;
    FakeTimer autoHideTimer;
    FakeTimer autoMuteTimer;
    FakeClock clock;
    TimedPort port{clock};
    FakeWindow window;
    FakeEventPump pump;
    test::FakeTaskQueue later;
    std::chrono::nanoseconds step = 7ms;
    AlertLifecycle life{store, autoHideTimer, autoMuteTimer, port, window, clock, pump, later};
};

TEST_F(AlertLifecycleTest, EveryAlertMutesAtTheTickOfItsMuteTime) {
    // An empty store: auto-mute on, five seconds. The first alert after
    // start is timed as every later one.
    life.BeginAlert();
    EXPECT_TRUE(autoMuteTimer.isActive());
    EXPECT_EQ(ticksUntilMute(), 5);
    EXPECT_FALSE(autoMuteTimer.isActive());
    EXPECT_EQ(port.dtrHistory, (std::vector<bool>{true, false}));
    life.EndAlert();

    life.BeginAlert();
    EXPECT_EQ(ticksUntilMute(), 5);
    life.EndAlert();
    store.set("AutoMuteTime", "3");
    life.BeginAlert();
    EXPECT_EQ(ticksUntilMute(), 3);
    life.EndAlert();
    store.set("AutoMuteTime", "1");
    life.BeginAlert();
    EXPECT_EQ(ticksUntilMute(), 1);
    EXPECT_EQ(pulses(), 4);
}

// BeginAlert runs inside the receive event, which must return before the
// pulse's 100 ms wait: the pulse goes out right after it.
TEST_F(AlertLifecycleTest, ZeroMuteTimePulsesOnceTheReceiveEventHasReturned) {
    store.set("AutoMuteTime", "0");
    life.BeginAlert();
    EXPECT_TRUE(port.dtrHistory.empty());
    EXPECT_EQ(pump.calls, 0) << "no nested wait inside BeginAlert";
    later.RunAll();
    EXPECT_EQ(port.dtrHistory, (std::vector<bool>{true, false}));
    EXPECT_FALSE(autoMuteTimer.isActive());

    // Auto-mute is on only for the number 1.
    for (const char* off : {"0", "2", "-1"}) {
        store.set("AutoMute", off);
        life.BeginAlert();
        later.RunAll();
        EXPECT_EQ(pulses(), 1) << off;
        EXPECT_FALSE(autoMuteTimer.isActive()) << off;
    }
}

// The pulse stands for a press of the detector's button; with no alert on
// the display that press would switch the detector's mode instead.
TEST_F(AlertLifecycleTest, AnAlertShorterThanItsMuteTimeIsNeverMutedAndTheNextCountsAfresh) {
    life.BeginAlert();
    autoMuteTimer.tick();
    autoMuteTimer.tick();
    life.EndAlert();  // a two-second alert
    EXPECT_FALSE(autoMuteTimer.isActive());
    EXPECT_EQ(ticksUntilMute(50), -1);
    EXPECT_TRUE(port.dtrHistory.empty());

    life.BeginAlert();           // not three ticks on from the old count: five again
    store.set("AutoMute", "0");  // switching it off during the alert does not stop it
    EXPECT_EQ(ticksUntilMute(), 5);
    EXPECT_EQ(autoMuteTimer.starts, 2);
}

TEST_F(AlertLifecycleTest, ACancelledMuteNeverGoesOutAndTheNextAlertIsTimedAsAfterAMute) {
    life.BeginAlert();
    autoMuteTimer.tick();
    autoMuteTimer.tick();
    autoMuteTimer.tick();
    life.CancelMute();
    EXPECT_FALSE(autoMuteTimer.isActive());
    EXPECT_EQ(ticksUntilMute(50), -1);
    EXPECT_TRUE(port.dtrHistory.empty());
    // Not three ticks into the old count: the full five seconds again.
    life.BeginAlert();
    EXPECT_EQ(ticksUntilMute(), 5);
}

TEST_F(AlertLifecycleTest, LoweringTheMuteTimeBelowTheCountMutesAtTheNextTick) {
    life.BeginAlert();
    for (int i = 0; i < 4; ++i) {
        autoMuteTimer.tick();
    }
    EXPECT_EQ(pulses(), 0);
    store.set("AutoMuteTime", "2");
    EXPECT_EQ(ticksUntilMute(), 1);
}

TEST_F(AlertLifecycleTest, EmptyOrNonNumericTimesCountAsZero) {
    for (const char* text : {"", "  ", "abc", "x5"}) {
        const int before = pulses();
        store.set("AutoMuteTime", text);
        life.BeginAlert();
        later.RunAll();
        EXPECT_EQ(pulses(), before + 1) << '"' << text << '"';

        store.set("AutoHideTime", text);
        window.state = WindowState::Normal;
        life.EndAlert();
        EXPECT_EQ(window.state, WindowState::Minimised) << '"' << text << '"';
        EXPECT_FALSE(autoHideTimer.isActive());
    }

    // The tick handlers read such a text as 0 too: a pending count completes.
    store.set("AutoMuteTime", "9");
    store.set("AutoHideTime", "9");
    life.BeginAlert();
    store.set("AutoMuteTime", "none");
    EXPECT_EQ(ticksUntilMute(), 1);
    life.EndAlert();
    store.set("AutoHideTime", "");
    EXPECT_EQ(ticksUntilMinimised(), 1);
}

TEST_F(AlertLifecycleTest, AutoHideMinimisesAtTheTickAfterItsTime) {
    life.BeginAlert();
    life.EndAlert();
    EXPECT_TRUE(autoHideTimer.isActive());
    EXPECT_EQ(ticksUntilMinimised(), 6);
    EXPECT_FALSE(autoHideTimer.isActive());

    // Each alert starts its own count from zero.
    store.set("AutoHideTime", "2");
    life.BeginAlert();
    life.EndAlert();
    EXPECT_EQ(ticksUntilMinimised(), 3);
}

TEST_F(AlertLifecycleTest, ANewAlertOrAClickCancelsThePendingAutoHide) {
    using Cancel = std::function<void()>;
    for (const Cancel& cancel :
         {Cancel([this] { life.BeginAlert(); }), Cancel([this] { life.NoAutoHide(); })}) {
        window.state = WindowState::Normal;
        life.BeginAlert();
        life.EndAlert();
        autoHideTimer.tick();
        autoHideTimer.tick();
        autoHideTimer.tick();
        cancel();
        EXPECT_FALSE(autoHideTimer.isActive());
        EXPECT_EQ(life.HideTicks, 0);
        EXPECT_EQ(window.state, WindowState::Normal);

        life.EndAlert();  // the whole count again
        EXPECT_EQ(ticksUntilMinimised(), 6);
    }
}

TEST_F(AlertLifecycleTest, HoldingTheMuteButtonPausesTheAutoHideCount) {
    life.BeginAlert();
    life.EndAlert();
    autoHideTimer.tick();
    autoHideTimer.tick();
    life.MuteHeld = true;
    for (int i = 0; i < 10; ++i) {
        autoHideTimer.tick();
    }
    EXPECT_EQ(window.state, WindowState::Normal);
    EXPECT_TRUE(autoHideTimer.isActive());
    life.MuteHeld = false;
    EXPECT_EQ(ticksUntilMinimised(), 4);
}

TEST_F(AlertLifecycleTest, AutoHideSettingsAreReadAtEachUse) {
    store.set("AutoHideTime", "0");
    life.EndAlert();
    EXPECT_EQ(window.log, (std::vector<std::string>{"minimise"}));
    EXPECT_FALSE(autoHideTimer.isActive());

    window.state = WindowState::Normal;
    store.set("AutoHide", "0");
    store.set("AutoHideTime", "5");
    life.EndAlert();
    EXPECT_FALSE(autoHideTimer.isActive());
    EXPECT_EQ(window.state, WindowState::Normal);
}

TEST_F(AlertLifecycleTest, ThePulseLastsJustOver100msWhilePendingEventsRun) {
    std::vector<bool> dtrDuringEvents;
    pump.hook = [&] {
        dtrDuringEvents.push_back(port.dtr);
        clock.advance(step);
    };
    for (auto s : {1ms, 7ms, 50ms, 100ms}) {
        step = s;
        port.changes.clear();
        dtrDuringEvents.clear();
        life.AutoMute();
        ASSERT_EQ(port.changes.size(), 2u);
        EXPECT_TRUE(port.changes[0].on);
        EXPECT_FALSE(port.changes[1].on);
        const auto length = port.changes[1].at - port.changes[0].at;
        EXPECT_GT(length, 100ms) << s.count();
        EXPECT_LE(length, 100ms + s) << s.count();  // no longer than it must be
        EXPECT_FALSE(dtrDuringEvents.empty());
        EXPECT_EQ(dtrDuringEvents, std::vector<bool>(dtrDuringEvents.size(), true));
    }
}

TEST_F(AlertLifecycleTest, EventsRunDuringThePulseMayReenterIt) {
    // A frame ends the alert and another begins one during the pulse, and a
    // due autoMuteTimer tick pulses inside it: the nested pulse completes, then the
    // outer one, then the new alert's own.
    store.set("AutoMuteTime", "0");
    store.set("AutoHideTime", "1");
    int round = 0;
    pump.hook = [&] {
        clock.advance(step);
        if (++round == 3) {
            life.EndAlert();
            autoHideTimer.tick();
            life.BeginAlert();
            life.AutoMute();  // as a due autoMuteTimer tick does
        }
    };
    life.BeginAlert();
    later.RunAll();
    EXPECT_EQ(port.dtrHistory, (std::vector<bool>{true, true, false, false, true, false}));
    EXPECT_FALSE(port.dtr);
    ASSERT_EQ(port.changes.size(), 6u);
    EXPECT_GT(port.changes[3].at - port.changes[0].at, 100ms);
    EXPECT_FALSE(autoHideTimer.isActive());  // the nested BeginAlert dropped the auto-hide
}

TEST_F(AlertLifecycleTest, AnImmediateMuteDoesNotLetAPendingAutoHideMinimise) {
    // The previous alert's auto-hide is due at its next tick when the next
    // alert begins with an immediate mute; that tick arrives during the pulse.
    store.set("AutoHideTime", "1");
    life.BeginAlert();
    life.EndAlert();
    autoHideTimer.tick();
    store.set("AutoMuteTime", "0");
    pump.hook = [&] {
        clock.advance(step);
        autoHideTimer.tick();
    };
    life.BeginAlert();
    later.RunAll();
    EXPECT_EQ(pulses(), 1);
    EXPECT_EQ(window.state, WindowState::Normal);
    EXPECT_TRUE(window.log.empty());
}

// A one-second timer whose ticks fall whole seconds after its start, on the
// fake clock, as a QTimer's do.
class SecondTimer : public Timer {
public:
    explicit SecondTimer(const FakeClock& clock) : clock_(clock) {}
    void start() override {
        if (!active_) {
            active_ = true;
            next_ = clock_.now() + 1s;
        }
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void setOnTick(std::function<void()> handler) override { onTick_ = std::move(handler); }
    void runDue() {
        while (active_ && clock_.now() >= next_) {
            next_ += 1s;
            onTick_();
        }
    }

private:
    const FakeClock& clock_;
    bool active_ = false;
    std::chrono::nanoseconds next_{};
    std::function<void()> onTick_;
};

// Three alerts, the first and last shorter than the mute time: one pulse, five
// seconds into the second, and the window minimised six seconds after the last.
TEST(AlertLifecycleDrive, OnlyAnAlertThatLastsTheMuteTimeIsMutedAndAutoHideKeepsItsTime) {
    MemorySettingsStore store;  // auto-mute and auto-hide on, five seconds each
    FakeClock clock;
    SecondTimer autoHideTimer{clock};
    SecondTimer autoMuteTimer{clock};
    TimedPort port{clock};
    FakeWindow window;
    FakeEventPump pump;
    pump.hook = [&] { clock.advance(7ms); };
    test::FakeTaskQueue later;
    AlertLifecycle life{store, autoHideTimer, autoMuteTimer, port, window, clock, pump, later};

    const auto start = clock.now();
    const auto at = [&](double seconds) {
        return start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::duration<double>(seconds));
    };
    const std::vector<std::pair<double, bool>> transitions{
        {3.0, true}, {6.0, false}, {7.5, true}, {17.5, false}, {22.5, true}, {24.5, false}};
    std::size_t next = 0;
    std::vector<std::chrono::nanoseconds> minimised;
    for (int step = 1; step <= 400; ++step) {  // 40 s in tenths
        const auto now = at(step / 10.0);
        if (clock.now() < now) {
            clock.advance(now - clock.now());
        }
        autoMuteTimer.runDue();
        autoHideTimer.runDue();
        if (next < transitions.size() && clock.now() >= at(transitions[next].first)) {
            transitions[next].second ? life.BeginAlert() : life.EndAlert();
            ++next;
        }
        later.RunAll();
        if (window.state == WindowState::Minimised) {
            minimised.push_back(clock.now() - start);
            window.state = WindowState::Normal;
        }
    }

    ASSERT_EQ(port.changes.size(), 2u);
    EXPECT_TRUE(port.changes[0].on);
    EXPECT_EQ(port.changes[0].at, at(12.5));
    ASSERT_EQ(minimised.size(), 1u);
    EXPECT_EQ(minimised[0], at(30.5) - start);
}

}  // namespace
}  // namespace veltra
