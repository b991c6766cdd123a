#pragma once
// Lockouts on a drive: what the program calls as alerts begin, change and
// end, and as fixes arrive. It decides the one pulse an alert may get at
// its start, keeps the alert's mark for the alert list, and feeds the
// engine's learning from live drives only (a replay acts, never learns).
//
// Where the car is comes through CurrentFix, so that the receiver's side
// (gpsd) joins through one small adapter.

#include <optional>
#include <string>

#include "link/display_state.h"
#include "lockouts/alert_mute.h"
#include "lockouts/lockout_engine.h"
#include "platform/settings_store.h"

namespace veltra::lockouts {

class CurrentFix {
public:
    virtual ~CurrentFix() = default;
    // The newest fix, however old, with its age since arrival (the rules
    // judge the age); nothing when there is no fix.
    virtual std::optional<Observation> Now() const = 0;
};

// Until a receiver is attached: never a fix, so nothing mutes or learns.
class NoFix : public CurrentFix {
public:
    std::optional<Observation> Now() const override { return std::nullopt; }
};

LitBands LitOf(const DisplayState& state);
int SignalDots(const DisplayState& state);

class LockoutLive {
public:
    LockoutLive(LockoutEngine& engine, const SettingsStore& store, const CurrentFix& fix)
        : engine_(engine), store_(store), fix_(fix) {}

    // The engine is unusable (its file could not be opened): every alert
    // sounds, nothing learns.
    void setAvailable(bool available) { available_ = available; }
    bool available() const { return available_; }
    // The locale measures in miles: "MuteBelowSpeed" is in mph unless
    // "SpeedUnit" says otherwise.
    void setImperialLocale(bool imperial) { imperialLocale_ = imperial; }

    // An alert begins with `state`: true when the mute pulse is to be sent
    // now (once; nothing more is sent for this alert).
    bool AlertBegan(const DisplayState& state, bool live);
    // A frame of the alert under way: bands lit since its start are marked
    // and, on a live drive, learned.
    void AlertFrame(const DisplayState& state, bool live);
    void AlertEnded();
    // A new fix on a live drive, with what the display shows at it.
    void FixArrived(const DisplayState& state);

    // "locked out", "locked out, then X", "muted, slow", or "".
    std::string Mark() const { return mute_.Mark(); }
    bool inAlert() const { return inAlert_; }

    // The user's own lockout, for every lit band but laser, where the car
    // is now: the tray's "Lock Out Current Alert". The number made (0
    // without an alert, a fix at most "LockoutFixAge" old, or a band that
    // can be locked out).
    int LockOutCurrentAlert();
    // Whether it can act now: lockouts work, an alert is under way and the
    // newest fix is fresh. A receiver gone quiet leaves its last fix
    // behind, which is no longer where the car is.
    bool CanLockOutCurrentAlert() const { return FixForCurrentAlert().has_value(); }
    // The same at a recorded place: the alert list's "Lock Out This Place".
    int LockOutPlace(const LitBands& bands, const Place& place, std::optional<double> heading,
                     double fixTime);

private:
    Rules rules() const { return ReadRules(store_, imperialLocale_); }
    std::optional<Observation> FixForCurrentAlert() const;

    LockoutEngine& engine_;
    const SettingsStore& store_;
    const CurrentFix& fix_;
    AlertMute mute_;  // also every band lit since the alert began
    bool inAlert_ = false;
    bool available_ = true;
    bool imperialLocale_ = false;
};

}  // namespace veltra::lockouts
