#include "port/reconnector.h"

#include <utility>

#include "settings/settings.h"

namespace veltra {

bool AutoReconnectOn(const SettingsStore& store) {
    const auto text = store.value(kSettingsSection, "AutoReconnect");
    const auto n = text ? settings::ParseNumber(*text) : std::nullopt;
    return n && *n == 1;
}

void WriteAutoReconnect(SettingsStore& store, bool on) {
    store.setValue(kSettingsSection, "AutoReconnect", on ? "1" : "0");
}

Reconnector::Reconnector(Connection& link, const SettingsStore& store, DeviceWatch& watch,
                         Timer& retryTimer, const TimeOfDay& timeOfDay, Hooks hooks)
    : link_(link),
      store_(store),
      watch_(watch),
      retryTimer_(retryTimer),
      timeOfDay_(timeOfDay),
      hooks_(std::move(hooks)) {
    retryTimer_.setOnTick([this] { onRetryTick(); });
}

Reconnector::~Reconnector() {
    watch_.stop();
    retryTimer_.stop();
}

void Reconnector::ConnectAtStart() {
    if (!AutoReconnectOn(store_)) {
        link_.Connect();
        return;
    }
    const std::string device = hooks_.devicePath();
    if (hooks_.deviceExists(device)) {
        link_.Connect();
        return;
    }
    device_ = device;
    afterLoss_ = false;
    waitForDevice();
    hooks_.notify(waitingText());
}

void Reconnector::settingsChanged() {
    if (AutoReconnectOn(store_) || state_ == State::Idle) {
        return;
    }
    if (state_ == State::Listening) {
        link_.CloseQuietly();
    }
    stopWaiting();
}

std::string Reconnector::waitingText() const {
    return state_ == State::Idle ? std::string() : "Waiting for the detector on " + device_;
}

bool Reconnector::onSilence() {
    if (!AutoReconnectOn(store_)) {
        stopWaiting();
        return false;
    }
    switch (state_) {
        case State::Idle:
            lose();
            return true;
        case State::Listening:
            // Quiet but still there (the detector switched off, its adapter
            // still plugged in): keep listening; no reopening. A port that
            // closed itself (the device went, or the line hung up with the
            // device left in place) is looked for again as after a loss.
            if (!link_.IsPortOpen()) {
                link_.CloseQuietly();
                reopenOrWait();
            }
            return true;
        case State::Absent:
            return true;
    }
    return true;
}

void Reconnector::onArrivals() {
    if (state_ != State::Listening) {
        return;
    }
    state_ = State::Idle;
    if (afterLoss_) {
        afterLoss_ = false;
        ++reconnections_;
        lastReconnection_ = timeOfDay_.longTime();
    }
}

void Reconnector::onManualCommand() {
    stopWaiting();
}

void Reconnector::lose() {
    device_ = hooks_.devicePath();
    afterLoss_ = true;
    link_.CloseQuietly();
    if (hooks_.lineGone) {
        hooks_.lineGone();
    }
    reopenOrWait();
    hooks_.notify(waitingText());
}

void Reconnector::reopenOrWait() {
    // The device may still be there (the detector went quiet, the laptop
    // slept, a Bluetooth link hung up): reopen it, then listen. Otherwise
    // wait for it. Only a device that is not there can be left to the
    // watch: one that stays changes nothing the watch could see.
    state_ = State::Absent;
    retriesLeft_ = kRetries;
    lookForDevice();
    if (state_ == State::Absent) {
        waitForDevice();
    }
}

void Reconnector::lookForDevice() {
    if (!hooks_.deviceExists(device_)) {
        retryTimer_.stop();
        return;
    }
    if (!link_.ConnectQuietly()) {
        watch_.stop();
        retryTimer_.stop();
        state_ = State::Listening;
        return;
    }
    // There but not opening: try again a second from now, or, once the quick
    // retries are spent, now and then (see kSlowRetrySeconds).
    slowTicks_ = 0;
    retryTimer_.start();
}

void Reconnector::waitForDevice() {
    state_ = State::Absent;
    watch_.watch(device_, [this] {
        if (state_ != State::Absent) {
            return;
        }
        // Another device chosen for the port meanwhile: wait for that one.
        if (std::string now = hooks_.devicePath(); now != device_) {
            device_ = std::move(now);
            waitForDevice();
        }
        retriesLeft_ = kRetries;
        lookForDevice();
    });
}

void Reconnector::onRetryTick() {
    if (state_ != State::Absent) {
        retryTimer_.stop();
        return;
    }
    if (retriesLeft_ > 0) {
        --retriesLeft_;
        lookForDevice();
    } else if (++slowTicks_ >= kSlowRetrySeconds) {
        lookForDevice();
    }
}

void Reconnector::stopWaiting() {
    watch_.stop();
    retryTimer_.stop();
    state_ = State::Idle;
    afterLoss_ = false;
}

}  // namespace veltra
