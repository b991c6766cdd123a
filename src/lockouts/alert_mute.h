#pragma once
// One alert's muting by place or speed: at most one pulse, sent at its
// start, and the mark the alert list shows for it ("locked out", or
// "locked out, then X" when a band that is not locked out lit later; the
// detector is muted by then, so nothing more is sent).

#include <string>

#include "lockouts/lockout_engine.h"

namespace veltra::lockouts {

class AlertMute {
public:
    // An alert begins with `lit` and the engine's verdict; true when the
    // pulse is to be sent now.
    bool Begin(const LitBands& lit, MuteReason reason);
    // A band lit during the alert: true when it had not been lit in it
    // before (one lit at its start, or already told, is ignored).
    bool BandLit(Band band);
    void End() { *this = AlertMute{}; }

    // Every band lit since the alert began.
    const LitBands& lit() const { return seen_; }

    // "" when the alert was not muted here.
    std::string Mark() const;

private:
    MuteReason reason_ = MuteReason::None;
    LitBands seen_{};
    std::string later_;
};

}  // namespace veltra::lockouts
