/*
 * Carries packets over loopback TCP, each behind a four-byte length with the low byte first. The
 * endpoint text is parsed and checked, then turned into a listening socket. For a connection,
 * receiveStream() appends whatever has arrived to an inbox, takeStreamPacket() cuts whole packets
 * from it, and sendStreamPacket() frames the answers. Receiving and sending do not block, so one
 * thread can serve many clients.
 */
#include "sim/stream_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace sim {

namespace {

constexpr std::size_t kLengthSize = 4;

std::uint32_t lengthAt(const Bytes& bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

bool isLoopbackAddress(const std::string& host) {
  in_addr address{};
  if (::inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

LoopbackEndpoint parseLoopbackEndpoint(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos)
    throw std::invalid_argument("--tcp is 127.0.0.1:PORT, not \"" + text + "\"");
  LoopbackEndpoint endpoint;
  endpoint.host = text.substr(0, colon);
  if (!isLoopbackAddress(endpoint.host)) {
    throw std::invalid_argument("--tcp listens on a loopback address only (127.0.0.1), not \"" +
                                endpoint.host + "\": the devices must not be reachable from another machine");
  }
  const std::string port = text.substr(colon + 1);
  unsigned value = 0;
  const auto [rest, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The parse must use up the text, so "80x" fails. "70000" fits an unsigned and needs the range
  // test, and 0 is allowed.
  if (port.empty() || error != std::errc() || rest != port.data() + port.size() || value > 65535) {
    throw std::invalid_argument("invalid port of --tcp: \"" + port + "\"");
  }
  endpoint.port = static_cast<std::uint16_t>(value);
  return endpoint;
}

Fd listenOnLoopback(const LoopbackEndpoint& endpoint, std::uint16_t* port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  // Checked again because an endpoint can be filled in without the parser.
  if (!isLoopbackAddress(endpoint.host) ||
      ::inet_pton(AF_INET, endpoint.host.c_str(), &address.sin_addr) != 1) {
    throw std::runtime_error("the stream service listens on a loopback address only, not " + endpoint.host);
  }
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid())
    throw std::runtime_error(std::string("cannot create a TCP socket: ") + std::strerror(errno));
  // Lets a restarted service bind its port while old connections still linger in TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const std::string where = endpoint.host + ":" + std::to_string(endpoint.port);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot listen on " + where + ": " + std::strerror(errno));
  }
  if (::listen(fd.get(), 16) != 0)
    throw std::runtime_error("cannot listen on " + where + ": " + std::strerror(errno));
  // Reads back the bound address: for port 0 this yields the port the system chose.
  socklen_t size = sizeof address;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return fd;
}

bool receiveStream(const Fd& fd, Bytes& inbox) {
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      inbox.insert(inbox.end(), buffer, buffer + got);
      // A part-filled buffer means the socket is empty for now, which saves a further call; a full
      // one means there may be more.
      if (static_cast<std::size_t>(got) < sizeof buffer) return true;
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    // Nothing to read is no failure; other errors end the connection.
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// From 02 00 00 00 57 41 it returns 57 41 and removes six bytes. Length 0 gives an empty packet,
// which differs from no packet.
std::optional<Bytes> takeStreamPacket(Bytes& inbox, std::size_t limit, bool* tooLong) {
  *tooLong = false;
  if (inbox.size() < kLengthSize) return std::nullopt;
  const std::uint32_t length = lengthAt(inbox);
  // Tested before waiting for the body, so a huge length does not make the inbox grow toward it.
  if (length > limit) {
    *tooLong = true;
    return std::nullopt;
  }
  if (inbox.size() < kLengthSize + length) return std::nullopt;
  Bytes packet(inbox.begin() + kLengthSize, inbox.begin() + kLengthSize + length);
  inbox.erase(inbox.begin(), inbox.begin() + kLengthSize + length);
  return packet;
}

bool sendStreamPacket(const Fd& fd, const Bytes& packet) {
  Bytes framed(kLengthSize + packet.size());
  for (std::size_t i = 0; i < kLengthSize; ++i)
    framed[i] = static_cast<std::uint8_t>(packet.size() >> (8 * i));
  std::copy(packet.begin(), packet.end(), framed.begin() + kLengthSize);
  // Answers are small and a client reads each before it asks again, so the
  // socket's buffer always takes one whole: a part sent means a stuck peer.
  ssize_t sent;
  do {
    // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that would end the
    // process.
    sent = ::send(fd.get(), framed.data(), framed.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // After a partial send the peer would misread the next length, so false makes the callers close
  // the connection.
  return sent == static_cast<ssize_t>(framed.size());
}

}  // namespace sim
