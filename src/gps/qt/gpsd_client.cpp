#include "gps/qt/gpsd_client.h"

#include <gps.h>

#include <sys/socket.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "gps/self_connect.h"

namespace veltra::gps {

std::int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

std::optional<double> Known(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Shared by the client and the thread that connects for it: the thread hands
// over the connection only while the client is there.
struct GpsdClient::Attempt {
    std::mutex mutex;
    GpsdClient* client = nullptr;
};

GpsdClient::GpsdClient(const std::string& address, QObject* parent)
    : QObject(parent), address_(address), hostPort_(ParseGpsdAddress(address)) {
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &GpsdClient::tryConnect);
    tryConnect();
}

GpsdClient::~GpsdClient() {
    if (attempt_) {
        std::lock_guard lock(attempt_->mutex);
        attempt_->client = nullptr;
    }
    delete notifier_;
    data_.reset();
}

std::optional<Fix> GpsdClient::freshest() const {
    return fixes_.Freshest(MonotonicMs());
}

void GpsdClient::tryConnect() {
    // A malformed address stays "No gpsd at ..." (the user sees what it
    // says) and is looked at again in a while.
    if (!hostPort_) {
        retry_->start();
        return;
    }
    // Looking the host up and connecting may take minutes for a host that
    // does not answer: a thread of its own waits for it, never the event
    // loop. One attempt at a time; the next comes kRetryMs after a failure.
    attempt_ = std::make_shared<Attempt>();
    attempt_->client = this;
    std::thread([attempt = attempt_, host = hostPort_->host, port = hostPort_->port] {
        auto data = std::make_unique<gps_data_t>();
        Connection opened;
        if (gps_open(host.c_str(), port.c_str(), data.get()) == 0) {
            if (IsConnectedToItself(int(data->gps_fd))) {
                gps_close(data.get());  // as if nobody had answered
            } else {
                // Closed by whoever holds it last: the client, or the posted
                // call when the client went before it ran.
                opened = Connection(data.release(), [](gps_data_t* d) {
                    gps_close(d);
                    delete d;
                });
            }
        }
        std::lock_guard lock(attempt->mutex);
        if (GpsdClient* client = attempt->client) {
            QMetaObject::invokeMethod(
                client, [client, opened] { client->onConnected(opened); }, Qt::QueuedConnection);
        }
    }).detach();
}

void GpsdClient::onConnected(Connection opened) {
    attempt_.reset();
    if (!opened) {
        retry_->start();
        return;
    }
    data_ = std::move(opened);
    gps_stream(data_.get(), WATCH_ENABLE | WATCH_JSON, nullptr);
    notifier_ = new QSocketNotifier(int(data_->gps_fd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &GpsdClient::onReadable);
    // gpsd answers the watch with its device list; until then, as far as we
    // know, there is no receiver.
    state_ = GpsdState::NoReceiver;
    emit stateChanged();
}

void GpsdClient::drop() {
    delete notifier_;
    notifier_ = nullptr;
    data_.reset();
    fixes_.Lose();
    lastError_.reset();
    state_ = GpsdState::Absent;
    emit stateChanged();
    retry_->start();
}

void GpsdClient::onReadable() {
    // One readable socket may hold many reports: read them all, but only
    // what has already arrived (a zero wait never blocks). The bound keeps a
    // flood from holding up the event loop; the rest waits for the next wake.
    for (int reads = 0; reads < kMaxReadsPerWake; ++reads) {
        if (gps_read(data_.get(), nullptr, 0) < 0) {
            // The library says -1 both for a closed socket and for a report
            // it cannot parse: only the socket's own end ends the connection,
            // a bad line is skipped.
            char probe;
            const ssize_t n = ::recv(int(data_->gps_fd), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                drop();
                return;
            }
        } else {
            take();
        }
        if (!gps_waiting(data_.get(), 0)) {
            return;
        }
    }
}

void GpsdClient::take() {
    const gps_data_t& d = *data_;
    const GpsdState before = state_;
    if (d.set & DEVICELIST_SET) {
        state_ = d.devices.ndevices > 0 ? GpsdState::Receiver : GpsdState::NoReceiver;
    }
    if (d.set & MODE_SET) {
        // A report of the receiver's fix: a receiver is there.
        state_ = GpsdState::Receiver;
        const bool fixed = d.fix.mode >= MODE_2D && (d.set & LATLON_SET) &&
                           std::abs(d.fix.latitude) <= 90 && std::abs(d.fix.longitude) <= 180;
        if (!fixed) {
            fixes_.Lose();
            lastError_.reset();
        } else {
            Fix fix;
            fix.mode = d.fix.mode >= MODE_3D ? FixMode::ThreeD : FixMode::TwoD;
            if (d.set & TIME_SET) {
                fix.time = double(d.fix.time.tv_sec) + double(d.fix.time.tv_nsec) / 1e9;
            }
            fix.latitude = d.fix.latitude;
            fix.longitude = d.fix.longitude;
            fix.speed = Known(d.fix.speed);
            fix.track = Known(d.fix.track);
            fix.error = errorOf(d, fix.time);
            fixes_.Receive(fix, MonotonicMs());
            emit fixReceived(fix);
        }
    }
    if (state_ != before) {
        emit stateChanged();
    }
}

std::optional<double> GpsdClient::errorOf(const gps_data_t& d, double fixTime) {
    std::optional<double> error = Known(d.fix.eph);
    if (!error && std::isfinite(d.fix.epx) && std::isfinite(d.fix.epy)) {
        error = std::hypot(d.fix.epx, d.fix.epy);
    }
    if (error) {
        lastError_ = Estimate{*error, fixTime};
        return error;
    }
    // gpsd reports a fix at the end of each cycle of the receiver's
    // sentences. When it cannot tell where a cycle ends (sentences coming in
    // a burst, or a client just joined) it may report one from the position
    // sentence alone, without the estimate that came with the same
    // receiver's fix a moment before. Without one the fix would be useless
    // to lockouts; the estimate follows the satellites in view and changes
    // slowly, so the last one serves for a short while of the fix's own
    // time. A receiver that never gives an estimate still has none.
    if (lastError_ && fixTime > 0 && lastError_->time > 0 && fixTime >= lastError_->time &&
        fixTime - lastError_->time <= kErrorCarrySeconds) {
        return lastError_->metres;
    }
    return std::nullopt;
}

}  // namespace veltra::gps
