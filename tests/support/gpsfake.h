#pragma once
// A private gpsd replaying an NMEA log at a free port, through the gpsd
// package's own gpsfake, for tests with the real daemon.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <utility>
#include <vector>

#include "gps/self_connect.h"

namespace veltra::test {

// A port nothing listens on at the moment.
inline int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A listening TCP socket on the loopback at a free port, as a stranger in
// gpsd's place; accepts without blocking.
class FakeListener {
public:
    FakeListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~FakeListener() {
        closePeer();
        ::close(fd_);
    }
    int port() const { return port_; }
    bool accept() {
        peer_ = ::accept(fd_, nullptr, nullptr);
        return peer_ >= 0;
    }
    void send(const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(peer_, bytes.constData() + done, bytes.size() - done);
            if (n <= 0) {
                return;
            }
            done += n;
        }
    }
    void closePeer() {
        if (peer_ >= 0) {
            ::close(peer_);
            peer_ = -1;
        }
    }

private:
    int fd_ = -1, peer_ = -1, port_ = 0;
};

class Gpsfake {
public:
    Gpsfake(int port, QString log, double cycle = 0.02, bool once = false)
        : port_(port), log_(std::move(log)), cycle_(cycle), once_(once) {}
    ~Gpsfake() { stop(); }

    bool start() {
        QStringList args{QStringLiteral("-P"), QString::number(port_), QStringLiteral("-q"),
                         QStringLiteral("-c"), QString::number(cycle_)};
        if (once_) {
            args << QStringLiteral("-1");
        }
        args << log_;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("gpsfake"), args);
        return process_.waitForStarted();
    }
    // Ends gpsfake and its gpsd (gpsfake takes its daemon down on SIGTERM).
    void stop() {
        closeProbe();
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // Blocks until this gpsd reports a fix to a watcher of the test's own,
    // which stays connected: the receiver is open and serving before the
    // program under test looks. Tests of the program's own client then wait
    // on the program, not on gpsd and gpsfake starting on a busy machine.
    // Says on stderr what it saw when gpsd never serves.
    bool waitServing(int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray seen;
        while (!deadline.hasExpired()) {
            if (process_.state() == QProcess::NotRunning) {
                qWarning("gpsfake ended (exit %d) before serving a fix", process_.exitCode());
                return false;
            }
            if (probe_ < 0 && !connectProbe()) {
                // Not listening yet: wait a little on gpsfake instead.
                process_.waitForFinished(100);
                continue;
            }
            pollfd p{probe_, POLLIN, 0};
            if (::poll(&p, 1, 500) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(probe_, buffer, sizeof buffer);
                if (n <= 0) {
                    closeProbe();
                    continue;
                }
                seen.append(buffer, n);
            }
            for (const QByteArray& line : seen.split('\n')) {
                if (line.contains("\"class\":\"TPV\"") &&
                    (line.contains("\"mode\":2") || line.contains("\"mode\":3"))) {
                    return true;
                }
            }
        }
        qWarning("gpsd at port %d served no fix in %d ms; it said: %s", port_, timeoutMs,
                 seen.right(600).constData());
        return false;
    }

private:
    int port_;
    QString log_;
    double cycle_;
    bool once_;
    QProcess process_;
    int probe_ = -1;

    bool connectProbe() {
        probe_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port_));
        // Before gpsd listens, a connect may be joined to itself.
        if (::connect(probe_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            gps::IsConnectedToItself(probe_)) {
            closeProbe();
            return false;
        }
        static const char kWatch[] = "?WATCH={\"enable\":true,\"json\":true};\n";
        return ::write(probe_, kWatch, sizeof kWatch - 1) == ssize_t(sizeof kWatch - 1);
    }
    void closeProbe() {
        if (probe_ >= 0) {
            ::close(probe_);
            probe_ = -1;
        }
    }
};

// The positions gpsd reports for a log, from the TPV lines of its check file.
inline std::vector<std::pair<double, double>> CheckedPositions(const QString& chk) {
    QFile file(chk);
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression tpv(
        QStringLiteral("\"class\":\"TPV\".*\"lat\":(-?[0-9.]+),\"lon\":(-?[0-9.]+)"));
    std::vector<std::pair<double, double>> out;
    for (const QString& line : text.split(u'\n')) {
        const auto m = tpv.match(line);
        if (m.hasMatch()) {
            out.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
    }
    return out;
}

}  // namespace veltra::test
