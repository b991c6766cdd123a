#pragma once
// Positions from gpsd, through its own client library (whose calls have
// changed across gpsd's releases, so they stay in this one class). The
// socket is watched on the event loop and read only when it has data, so
// reception of the detector never waits on gpsd. No gpsd, or a gpsd that
// goes away, is a normal state of a laptop: nothing is told, and the
// client tries again every five seconds.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "gps/fix.h"
#include "gps/gps_status.h"

class QSocketNotifier;
class QTimer;
struct gps_data_t;

namespace veltra::gps {

// Milliseconds on the monotonic clock, the clock fixes are kept by.
std::int64_t MonotonicMs();

class GpsdClient : public QObject {
    Q_OBJECT
public:
    // `address` as "GpsdAddress" holds it.
    explicit GpsdClient(const std::string& address, QObject* parent = nullptr);
    ~GpsdClient() override;

    static constexpr int kRetryMs = 5000;
    static constexpr int kMaxReadsPerWake = 200;
    // Seconds of fix time for which a fix without an error estimate takes
    // the receiver's last one.
    static constexpr double kErrorCarrySeconds = 2;

    GpsdState state() const { return state_; }
    const std::string& address() const { return address_; }
    // The newest fix received at most two seconds ago.
    std::optional<Fix> freshest() const;
    const FixKeeper& fixes() const { return fixes_; }

signals:
    void fixReceived(const veltra::gps::Fix& fix);
    void stateChanged();

private:
    using Connection = std::shared_ptr<gps_data_t>;
    struct Attempt;
    void tryConnect();
    // On the event loop, from the connecting thread: an open connection, or
    // none when gpsd did not answer.
    void onConnected(Connection opened);
    void onReadable();
    // The connection is over: back to trying every few seconds.
    void drop();
    void take();
    // The fix's own error estimate, or the receiver's last one.
    std::optional<double> errorOf(const gps_data_t& d, double fixTime);

    std::string address_;
    std::optional<HostPort> hostPort_;
    Connection data_;
    std::shared_ptr<Attempt> attempt_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    GpsdState state_ = GpsdState::Absent;
    FixKeeper fixes_;
    // The last fix's error estimate, and that fix's time.
    struct Estimate {
        double metres, time;
    };
    std::optional<Estimate> lastError_;
};

}  // namespace veltra::gps
