#include "gps/qt/gpsd_client.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <cmath>

#include "support/gpsfake.h"
#include "support/qt_wait.h"

namespace veltra::gps {
namespace {

using test::WaitUntil;

QString Data(const char* name) {
    return QStringLiteral(VELTRA_TEST_DATA "/gps/") + QString::fromLatin1(name);
}

struct Collector {
    explicit Collector(GpsdClient& c) {
        QObject::connect(&c, &GpsdClient::fixReceived,
                         [this](const Fix& f) { fixes.push_back(f); });
    }
    std::vector<Fix> fixes;
};

bool Among(const Fix& f, const std::vector<std::pair<double, double>>& positions) {
    for (const auto& [lat, lon] : positions) {
        if (std::abs(f.latitude - lat) < 1e-7 && std::abs(f.longitude - lon) < 1e-7) {
            return true;
        }
    }
    return false;
}

class RealReceiverLog : public ::testing::TestWithParam<const char*> {};

// Each real receiver's log, replayed by a real gpsd, gives fixes at exactly
// the positions the log holds (as gpsd's own check file lists them).
TEST_P(RealReceiverLog, GivesFixesWithTheLogsPositions) {
    const QString log = Data(GetParam());
    const auto expected = test::CheckedPositions(log + QStringLiteral(".chk"));
    ASSERT_GT(expected.size(), 5u);
    const int port = test::FreePort();
    test::Gpsfake fake(port, log, 0.01);
    ASSERT_TRUE(fake.start());
    // gpsfake needs a moment to listen: the client's own retry finds it.
    GpsdClient client(QStringLiteral("127.0.0.1:%1").arg(port).toStdString());
    Collector got(client);
    ASSERT_TRUE(WaitUntil([&] { return got.fixes.size() >= 5; }, 30000));
    EXPECT_EQ(client.state(), GpsdState::Receiver);
    EXPECT_TRUE(client.freshest());
    for (const Fix& f : got.fixes) {
        EXPECT_TRUE(Among(f, expected)) << f.latitude << ", " << f.longitude;
        if (f.error) {
            EXPECT_GT(*f.error, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Receivers, RealReceiverLog,
                         ::testing::Values("bu353s4.log", "bt451.log", "mtk-3301.log",
                                           "quectel-L70.log"));

// No gpsd at start, gpsd arriving, gpsd going and coming back: the client
// finds it each time by itself and never leaves a position behind.
TEST(GpsdClient, FindsGpsdWhenItComesAndAgainAfterItWent) {
    const int port = test::FreePort();
    GpsdClient client(QStringLiteral("127.0.0.1:%1").arg(port).toStdString());
    Collector got(client);
    EXPECT_EQ(client.state(), GpsdState::Absent);
    EXPECT_EQ(GpsStatusText(client.state(), client.address(), client.freshest(), SpeedUnit::Kmh),
              "No gpsd at 127.0.0.1:" + std::to_string(port));

    auto fake = std::make_unique<test::Gpsfake>(port, Data("bu353s4.log"));
    ASSERT_TRUE(fake->start());
    ASSERT_TRUE(WaitUntil([&] { return !got.fixes.empty(); }, 20000));

    fake.reset();  // gpsd goes away mid-drive
    ASSERT_TRUE(WaitUntil([&] { return client.state() == GpsdState::Absent; }));
    EXPECT_FALSE(client.freshest()) << "no position outlives its gpsd";

    got.fixes.clear();
    fake = std::make_unique<test::Gpsfake>(port, Data("bu353s4.log"));
    ASSERT_TRUE(fake->start());
    ASSERT_TRUE(WaitUntil([&] { return !got.fixes.empty(); }, 20000));
    EXPECT_EQ(client.state(), GpsdState::Receiver);
}

// Whatever a stranger at gpsd's port sends, the client survives it, skips
// what it cannot read and still takes the reports it can.
TEST(GpsdClient, IgnoresGarbageFromTheSocket) {
    test::FakeListener server;
    GpsdClient client(QStringLiteral("127.0.0.1:%1").arg(server.port()).toStdString());
    Collector got(client);
    ASSERT_TRUE(WaitUntil([&] { return server.accept(); }));
    QByteArray junk;
    for (int i = 0; i < 4096; ++i) {
        junk.append(char((i * 7919) % 256));
    }
    server.send(junk + "\n");
    server.send("{\"class\":\"TPV\",\"mode\":3,\"lat\":\"north\",\"lon\":[1,2,3]}\n");
    server.send("{\"class\":\"TPV\",\"mode\":9999999999999,\"lat\":1e999}\n");
    server.send(QByteArray(20000, '{') + "\n");
    server.send("{\"class\":\"TPV\",\"mode\":3,\"lat\":52.2,\"lon\":6.8");  // cut short
    server.send("\n{\"class\":\"TPV\",\"mode\":3,\"lat\":52.25,\"lon\":6.85,\"speed\":10}\n");
    ASSERT_TRUE(WaitUntil([&] {
        for (const Fix& f : got.fixes) {
            if (f.latitude == 52.25 && f.longitude == 6.85) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_NE(client.state(), GpsdState::Absent) << "garbage is no reason to hang up";
    for (const Fix& f : got.fixes) {
        EXPECT_TRUE(std::isfinite(f.latitude) && std::abs(f.latitude) <= 90);
    }
    server.closePeer();
    EXPECT_TRUE(WaitUntil([&] { return client.state() == GpsdState::Absent; }));
}

// gpsd, unsure where a cycle of the receiver's sentences ends (a burst of
// them, or a client that just joined), may report a fix from the position
// sentence alone, without the error estimate the same receiver gave a
// second before. That estimate stands in; an estimate from before a lost
// fix, or from long ago, does not.
TEST(GpsdClient, AFixWithoutAnErrorEstimateKeepsTheOneOfAMomentBefore) {
    test::FakeListener server;
    GpsdClient client(QStringLiteral("127.0.0.1:%1").arg(server.port()).toStdString());
    Collector got(client);
    ASSERT_TRUE(WaitUntil([&] { return server.accept(); }));
    const auto tpv = [](const char* time, int mode, double lat, const char* extra) {
        return QByteArray("{\"class\":\"TPV\",\"time\":\"2026-12-13T00:42:") + time +
               ".000Z\",\"mode\":" + QByteArray::number(mode) +
               ",\"lat\":" + QByteArray::number(lat, 'f', 6) + ",\"lon\":11.575" + extra + "}\n";
    };
    server.send(tpv("07", 3, 48.1461, ",\"track\":0,\"eph\":17.1"));
    server.send(tpv("08", 2, 48.1462, ",\"track\":0"));  // a second later, no estimate
    server.send(tpv("09", 1, 48.1463, ""));              // the fix is lost
    server.send(tpv("10", 2, 48.1464, ",\"track\":0"));
    server.send(tpv("11", 3, 48.1465, ",\"epx\":3,\"epy\":4"));
    server.send(tpv("20", 2, 48.1466, ""));  // nine seconds on
    ASSERT_TRUE(WaitUntil([&] { return got.fixes.size() >= 5; }));
    ASSERT_EQ(got.fixes.size(), 5u);
    EXPECT_EQ(got.fixes[0].error, 17.1);
    EXPECT_EQ(got.fixes[1].error, 17.1);
    EXPECT_EQ(got.fixes[2].error, std::nullopt) << "an estimate from before a lost fix";
    EXPECT_EQ(got.fixes[3].error, 5.0);
    EXPECT_EQ(got.fixes[4].error, std::nullopt) << "an estimate from nine seconds before";
}

// A gpsd host that never answers (its connection queue full, so the
// connection hangs until the system gives up, minutes later) holds up
// nothing: the event loop runs on, and the client may go meanwhile.
TEST(GpsdClient, AHostThatNeverAnswersHoldsUpNothing) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(server, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    const auto started = std::chrono::steady_clock::now();
    auto client = std::make_unique<GpsdClient>("127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    bool ticked = false;
    QTimer::singleShot(50, [&] { ticked = true; });
    EXPECT_TRUE(WaitUntil([&] { return ticked; }, 5000));
    // Far below the minutes a hanging connection takes to fail.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(client->state(), GpsdState::Absent);
    client.reset();  // while its connection still hangs
    for (int fd : fillers) {
        ::close(fd);
    }
    ::close(server);
}

}  // namespace
}  // namespace veltra::gps
