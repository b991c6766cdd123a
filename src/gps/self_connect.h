#pragma once
// A TCP connection to a port of this machine where nothing listens may, once
// in many thousand tries, be given that very port as its own end: the kernel
// then joins the socket to itself, the connect succeeds, and whatever is sent
// comes straight back. Such a peer is never gpsd, and a client that took it
// for one would wait on it for ever instead of trying again.

namespace veltra::gps {

// Whether the connected socket `fd` has itself as its peer.
bool IsConnectedToItself(int fd);

}  // namespace veltra::gps
