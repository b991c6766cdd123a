/*
 * Reads both ends of a connected socket and compares the two addresses byte for byte; equal
 * lengths and equal bytes mean it is joined to itself.
 */
#include "gps/self_connect.h"

#include <sys/socket.h>

#include <cstring>

namespace veltra::gps {

bool IsConnectedToItself(int fd) {
    sockaddr_storage self{}, peer{};
    socklen_t selfLength = sizeof self, peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLength) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
        // A socket whose addresses cannot be read is not called self-connected, so the caller
        // keeps it.
        return false;
    }
    return selfLength == peerLength && std::memcmp(&self, &peer, selfLength) == 0;
}

}  // namespace veltra::gps
