#pragma once
// Keeps the link when "AutoReconnect" is on: a link that goes away is not
// reported in a box but waited for, and taken up again by itself.
//
//   Idle       nothing to keep: not connected, connected by hand and fine,
//              or the option is off
//   Listening  the port is open but the detector has been quiet since it
//              was (re)opened; its first bytes make the link whole again
//   Absent     the device is not there (or would not open); the device
//              watch says when to look again, and a failed open is tried
//              again once a second for a few seconds
//
// The face goes dark and the recording ends when the link goes; the user
// hears of it once per loss. Connect or Disconnect by hand ends the waiting.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/timer.h"
#include "port/connection.h"
#include "port/device_watch.h"

namespace veltra {

// Whether "AutoReconnect" is on (stored "1"; default off).
bool AutoReconnectOn(const SettingsStore& store);
void WriteAutoReconnect(SettingsStore& store, bool on);

class Reconnector : public LinkKeeper {
public:
    enum class State { Idle, Listening, Absent };

    struct Hooks {
        // The device the port in use stands for now.
        std::function<std::string()> devicePath;
        // Whether the device is there (a link that leads nowhere is not).
        std::function<bool(const std::string& path)> deviceExists;
        // Tells the user, once per loss.
        std::function<void(const std::string& text)> notify;
        // The line went away: the recording in progress ends.
        std::function<void()> lineGone;
    };

    // Open attempts, a second apart, after the device is seen but does not
    // open (permissions not yet set by the system, a prober holding it).
    static constexpr int kRetries = 5;
    // After those, a device that is there but still will not open is tried
    // every this many seconds: whoever holds it lets go without a change
    // the device watch could see, and the wait must not hang on for ever.
    static constexpr int kSlowRetrySeconds = 5;

    // `retryTimer` ticks once a second; this takes over its tick handler.
    Reconnector(Connection& link, const SettingsStore& store, DeviceWatch& watch, Timer& retryTimer,
                const TimeOfDay& timeOfDay, Hooks hooks);
    Reconnector(const Reconnector&) = delete;
    Reconnector& operator=(const Reconnector&) = delete;
    ~Reconnector() override;

    // Connect at start-up: with the option on, a device that is not there
    // yet is waited for instead of reported.
    void ConnectAtStart();
    // The settings changed: switching the option off ends any waiting.
    void settingsChanged();

    State state() const { return state_; }
    // "Waiting for the detector on <device>" while waiting; empty otherwise.
    std::string waitingText() const;
    int reconnections() const { return reconnections_; }
    // The time of day of the last reconnection; empty before the first.
    const std::string& lastReconnection() const { return lastReconnection_; }

    // LinkKeeper
    bool onSilence() override;
    void onArrivals() override;
    void onManualCommand() override;

private:
    void lose();
    // Reopens the device when it is there, else waits for it.
    void reopenOrWait();
    void lookForDevice();
    void waitForDevice();
    void onRetryTick();
    void stopWaiting();

    Connection& link_;
    const SettingsStore& store_;
    DeviceWatch& watch_;
    Timer& retryTimer_;
    const TimeOfDay& timeOfDay_;
    Hooks hooks_;
    State state_ = State::Idle;
    std::string device_;
    int retriesLeft_ = 0;
    int slowTicks_ = 0;
    // Set from a loss until the link is whole again; a wait at start-up is
    // no reconnection.
    bool afterLoss_ = false;
    int reconnections_ = 0;
    std::string lastReconnection_;
};

}  // namespace veltra
