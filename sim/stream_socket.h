#pragma once
// The stream form of the device service: a TCP listener on a loopback
// address, and the packets of the Unix sockets carried over the byte stream,
// each behind a u32 length (little-endian).
#include <cstdint>
#include <optional>
#include <string>

#include "sim/model.h"
#include "sim/unix_socket.h"

namespace sim {

// Where the stream form listens: always a loopback address.
struct LoopbackEndpoint {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: the system picks a free one
};

// "127.0.0.1:PORT". Throws std::invalid_argument for anything but an IPv4
// loopback address (127.0.0.0/8) and a port from 0 to 65535: the devices
// must not be reachable from another machine.
LoopbackEndpoint parseLoopbackEndpoint(const std::string& text);

// True for a dotted IPv4 address in 127.0.0.0/8.
bool isLoopbackAddress(const std::string& host);

// Listens on the endpoint, non-blocking; *port receives the bound port.
// Throws std::runtime_error with the reason (and for a non-loopback host).
Fd listenOnLoopback(const LoopbackEndpoint& endpoint, std::uint16_t* port);

// Moves what the peer sent into `inbox`. False when the peer closed the
// connection or it failed.
bool receiveStream(const Fd& fd, Bytes& inbox);

// The next whole packet of the inbox, taken out of it; nothing when the
// inbox holds only part of one. *tooLong is set when a packet's length is
// above `limit` (the connection must end then).
std::optional<Bytes> takeStreamPacket(Bytes& inbox, std::size_t limit, bool* tooLong);

// Sends the packet behind its length without waiting; false when the peer
// cannot take all of it.
bool sendStreamPacket(const Fd& fd, const Bytes& packet);

}  // namespace sim
