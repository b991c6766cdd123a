// A socket joined to itself is told from one connected to a listener.

#include "gps/self_connect.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veltra::gps {
namespace {

sockaddr_in Loopback() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

TEST(SelfConnect, ASocketJoinedToItselfIsToldFromOneWithAListenerAtTheOtherEnd) {
    // Bound first, then connected to its own address and port: what the
    // kernel does when it happens to give a connect the port it aims at.
    const int self = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in own = Loopback();
    ASSERT_EQ(::bind(self, reinterpret_cast<sockaddr*>(&own), sizeof own), 0);
    socklen_t length = sizeof own;
    ASSERT_EQ(::getsockname(self, reinterpret_cast<sockaddr*>(&own), &length), 0);
    ASSERT_EQ(::connect(self, reinterpret_cast<sockaddr*>(&own), sizeof own), 0);
    EXPECT_TRUE(IsConnectedToItself(self));

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = Loopback();
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    length = sizeof at;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    EXPECT_FALSE(IsConnectedToItself(client));

    const int unconnected = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_FALSE(IsConnectedToItself(unconnected));
    for (int fd : {self, listener, client, unconnected}) {
        ::close(fd);
    }
}

}  // namespace
}  // namespace veltra::gps
