// The hand-over between a later start and the running program, in one
// process: the later start's side runs on a thread of its own, as it blocks.

#include "app/qt/single_instance.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <future>
#include <thread>

#include "support/qt_wait.h"

namespace veltra::test {
namespace {

using namespace std::chrono_literals;

TEST(InstanceSocketPath, OnePerUserAndSettingsStore) {
    const QString a = InstanceSocketPath("/run/user/1000", "/tmp", 1000, "/home/a/.config/x.ini");
    EXPECT_TRUE(a.startsWith("/run/user/1000/veltrascope-")) << a.toStdString();
    EXPECT_TRUE(a.endsWith(".socket"));
    EXPECT_EQ(a, InstanceSocketPath("/run/user/1000", "/tmp", 1000, "/home/a/.config/x.ini"));
    EXPECT_NE(a, InstanceSocketPath("/run/user/1000", "/tmp", 1000, "/tmp/other/x.ini"));
    // Without a runtime folder: a folder of the user's own in the temp folder.
    EXPECT_TRUE(InstanceSocketPath("", "/tmp", 1000, "/home/a/.config/x.ini")
                    .startsWith("/tmp/veltrascope-1000/veltrascope-"));
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString socketPath() const { return dir.filePath("run/veltrascope-test.socket"); }

    // A later start, on its own thread; its outcome once it has ended.
    std::future<SingleInstance::Outcome> laterStart(StartRequest request,
                                                    std::chrono::milliseconds patience = 5s) {
        return std::async(std::launch::async, [this, request, patience] {
            SingleInstance later(socketPath());
            return later.start(request, patience);
        });
    }
    template <class T>
    static bool ended(std::future<T>& f) {
        return WaitUntil([&] { return f.wait_for(0s) == std::future_status::ready; }, 10000);
    }

    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsRequestToTheRunningOne) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.start({}, 1s), SingleInstance::Outcome::First);

    // Before the program serves, a request waits for it.
    auto first = laterStart({QStringLiteral("/drives/a b.vsdrive"), 16});
    ASSERT_TRUE(ended(first));
    EXPECT_EQ(first.get(), SingleInstance::Outcome::HandedOver);
    std::vector<StartRequest> got;
    running.serve([&](const StartRequest& r) { got.push_back(r); });
    ASSERT_TRUE(WaitUntil([&] { return got.size() == 1; }, 3000));
    EXPECT_EQ(got[0].recording, QStringLiteral("/drives/a b.vsdrive"));
    EXPECT_EQ(got[0].speed, 16);

    auto second = laterStart({});
    ASSERT_TRUE(ended(second));
    EXPECT_EQ(second.get(), SingleInstance::Outcome::HandedOver);
    ASSERT_TRUE(WaitUntil([&] { return got.size() == 2; }, 3000));
    EXPECT_TRUE(got[1].recording.isEmpty());
}

TEST_F(SingleInstanceTest, SomethingElseOnTheSocketIsDroppedAndAsksNothing) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.start({}, 1s), SingleInstance::Outcome::First);
    int asked = 0;
    running.serve([&](const StartRequest&) { ++asked; });
    auto stranger = std::async(std::launch::async, [this] {
        QLocalSocket s;
        s.connectToServer(socketPath());
        if (!s.waitForConnected(3000)) {
            return false;
        }
        s.write("GET / HTTP/1.0\r\n\r\n");
        s.waitForBytesWritten(3000);
        // Dropped: the connection ends without an answer.
        return !s.waitForReadyRead(3000) && s.state() == QLocalSocket::UnconnectedState;
    });
    ASSERT_TRUE(ended(stranger));
    EXPECT_TRUE(stranger.get());
    EXPECT_EQ(asked, 0);
}

TEST_F(SingleInstanceTest, ARunningOneThatDoesNotAnswerIsToldAfterThePatience) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.start({}, 1s), SingleInstance::Outcome::First);
    // This thread never returns to its event loop while the later start waits.
    SingleInstance later(socketPath());
    EXPECT_EQ(later.start({}, 300ms), SingleInstance::Outcome::NoAnswer);
}

TEST_F(SingleInstanceTest, TheNextStartAfterTheRunningOneHasGoneRunsItself) {
    {
        SingleInstance running(socketPath());
        ASSERT_EQ(running.start({}, 1s), SingleInstance::Outcome::First);
    }
    SingleInstance next(socketPath());
    EXPECT_EQ(next.start({}, 1s), SingleInstance::Outcome::First);
}

}  // namespace
}  // namespace veltra::test
