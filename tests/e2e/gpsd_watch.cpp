/*
 * Watches gpsd over a loopback TCP connection that the constructor opens and then asks for JSON
 * reports on. next() reads whatever has arrived, splits it into newline-ended JSON objects and
 * returns the last TPV report that has both a latitude and a longitude. A failed connect, a
 * connection joined to itself, a short write or a closed stream leaves fd_ at -1, and next() then
 * returns nothing. MetresTo and Heading compare a single report with a place or a bearing.
 */
#include "e2e/gpsd_watch.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cerrno>
#include <cmath>

#include "gps/self_connect.h"
#include "nmea_route.h"

namespace veltra::e2e {

GpsdWatch::GpsdWatch(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const std::string watch = "?WATCH={\"enable\":true,\"json\":true}\n";
    // Before gpsd listens, a connect may be joined to itself.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        gps::IsConnectedToItself(fd_) ||
        ::write(fd_, watch.data(), watch.size()) != static_cast<ssize_t>(watch.size())) {
        ::close(fd_);
        // -1 makes connected() false and keeps next() from reading.
        fd_ = -1;
    }
}

GpsdWatch::~GpsdWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<Tpv> GpsdWatch::next(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<Tpv> newest;
    while (fd_ >= 0) {
        // Once a report is in hand, take only what has already arrived.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        const int ready =
            ::poll(&p, 1, newest ? 0 : static_cast<int>(std::max<long>(0, left.count())));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        std::array<char, 8192> buf{};
        const ssize_t n = ::read(fd_, buf.data(), buf.size());
        if (n <= 0) {
            ::close(fd_);
            fd_ = -1;
            break;
        }
        // pending_ keeps a partial line across reads and calls, so a report split between two
        // reads is parsed once its newline arrives.
        pending_.append(buf.data(), static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const QJsonObject o =
                QJsonDocument::fromJson(QByteArray(pending_.data(), static_cast<qsizetype>(end)))
                    .object();
            pending_.erase(0, end + 1);
            // Lines that fail to parse come out as empty objects and are dropped here, as are
            // other classes and TPVs with no position.
            if (o.value("class").toString() != "TPV" || !o.contains("lat") || !o.contains("lon")) {
                continue;
            }
            Tpv t;
            t.latitude = o.value("lat").toDouble();
            t.longitude = o.value("lon").toDouble();
            if (o.contains("track")) {
                t.track = o.value("track").toDouble();
            }
            if (o.contains("eph")) {
                t.error = o.value("eph").toDouble();
            } else if (o.contains("epx") && o.contains("epy")) {
                // An epx of 3 and an epy of 4 give an error of 5 metres.
                t.error = std::hypot(o.value("epx").toDouble(), o.value("epy").toDouble());
            } else {
                ++withoutError_;
            }
            t.time = o.value("time").toString().toStdString();
            newest = t;
        }
    }
    return newest;
}

double MetresTo(const Tpv& at, double latitude, double longitude) {
    return sim::MetresBetween(at.latitude, at.longitude, latitude, longitude);
}

bool Heading(const Tpv& at, double heading, double slack) {
    if (!at.track) {
        return false;
    }
    // Takes the shorter arc: for a track of 350 and a heading of 10, d is 340 and min(340, 20) =
    // 20, which lies within the default slack of 45.
    const double d = std::fmod(std::abs(*at.track - heading), 360.0);
    return std::min(d, 360.0 - d) <= slack;
}

}  // namespace veltra::e2e
