// The stream form of the service: the same objects and packets over TCP on
// a loopback address. A connection's first packet names its object and shows
// the token of the device folder; a wrong token or an unknown object is
// answered with a failure and the connection ends, so nothing is served to a
// client that could not read the token file.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "link/service_protocol.h"
#include "sim/service_impl.h"
#include "sim/stream_token.h"

namespace sim {

namespace {

constexpr std::size_t kPacketLimit = ardv::wire::kMaxPacket;
constexpr std::uint32_t kOpened = 0;
constexpr std::uint32_t kRefused = 1;

// "ARDV_DEV_%08X" or "ARDV_BOOT_%08X" with upper-case digits: the id.
std::optional<std::uint32_t> idAfter(const std::string& name, const std::string& prefix) {
  // The name must be the prefix and exactly eight more characters, so shorter or longer ids are
  // not accepted.
  if (name.size() != prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::uint32_t id = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(c >= 'A' && c <= 'F')) return std::nullopt;
    // Each digit moves the earlier ones up by four bits: the final digits 2A give 2, then 0x2A,
    // which is 42.
    id = id << 4 | static_cast<std::uint32_t>(digit ? c - '0' : c - 'A' + 10);
  }
  return id;
}

}  // namespace

// Needs options.tcp to be set. The listener keeps a null device and the control channel, because
// one port serves all objects. listenOnLoopback() fills in streamPort, so it must run before the
// port file is written.
void Service::Impl::openStreamListener() {
  auto listener = std::make_unique<Listener>();
  listener->stream = true;
  listener->fd = listenOnLoopback(*options.tcp, &streamPort);
  listeners.push_back(std::move(listener));
  streamToken = newStreamToken();
  // The token first: once the port can be read, a client finds the token too.
  writePrivateFile(options.directory / kTokenFileName, streamToken);
  writePrivateFile(options.directory / kPortFileName, std::to_string(streamPort));
}

void Service::Impl::removeStreamFiles() {
  if (streamToken.empty()) return;
  ::unlink((options.directory / kPortFileName).c_str());
  ::unlink((options.directory / kTokenFileName).c_str());
  // Clearing the token makes a second call return at once.
  streamToken.clear();
  streamPort = 0;
}

void Service::Impl::onStreamReadable(Connection& connection) {
  if (!receiveStream(connection.fd, connection.inbox)) {
    // The stream has ended or failed; whatever the inbox still holds goes with the connection.
    closeConnection(connection);
    return;
  }
  takeStreamPackets(connection);
}

// Applies the same test as takeStreamPacket() but removes nothing. A parked read holds back the
// packets behind it, which keeps answers in the order of the requests.
bool Service::Impl::streamPacketWaiting(const Connection& connection) const {
  if (!connection.stream || connection.closed || connection.read) return false;
  const Bytes& inbox = connection.inbox;
  if (inbox.size() < 4) return false;
  const std::uint32_t length =
      static_cast<std::uint32_t>(inbox[0]) | static_cast<std::uint32_t>(inbox[1]) << 8 |
      static_cast<std::uint32_t>(inbox[2]) << 16 | static_cast<std::uint32_t>(inbox[3]) << 24;
  // A length past the limit counts as waiting, so that takeStreamPackets() gets to close the
  // connection. Otherwise the whole packet must be there: length 5 needs 9 bytes.
  return length > kPacketLimit || inbox.size() >= 4 + length;
}

void Service::Impl::takeStreamPackets(Connection& connection) {
  // Both conditions are tested again after each packet, since handling one may close the
  // connection or park a read. The remaining packets stay in the inbox until pollOnce() calls
  // again.
  while (!connection.closed && !connection.read) {
    bool tooLong = false;
    const std::optional<Bytes> packet = takeStreamPacket(connection.inbox, kPacketLimit, &tooLong);
    if (tooLong) {
      std::fprintf(stderr, "ardv-sim: a TCP client sent a packet past the limit; its connection is closed\n");
      closeConnection(connection);
      return;
    }
    if (!packet) return;
    if (connection.opened) {
      onPacket(connection, *packet);
    } else {
      onOpenRequest(connection, *packet);
    }
  }
}

void Service::Impl::onOpenRequest(Connection& connection, const Bytes& packet) {
  // 'O' | token | 0 | object name
  std::string token, name;
  bool wellFormed = !packet.empty() && packet[0] == 'O';
  if (wellFormed) {
    const std::string text(packet.begin() + 1, packet.end());
    // The token ends at the first zero byte and the name runs to the end of the packet: "ab", 0,
    // "ARDV_DEV_0000002A" asks for device 42.
    const auto nul = text.find('\0');
    wellFormed = nul != std::string::npos;
    if (wellFormed) {
      token = text.substr(0, nul);
      name = text.substr(nul + 1);
    }
  }
  bool found = false;
  // A malformed packet and a wrong token get the same refusal as an unknown name; just the log
  // line differs.
  if (wellFormed && sameToken(streamToken, token)) {
    if (name == ardv::wire::kControlName) {
      connection.channel = Channel::Control;
      found = true;
    }
    for (const auto& device : devices) {
      if (found) break;
      const std::uint32_t id = device->spec.uniqueId;
      // A restarting device has no listener and is refused. The prefix must also fit the mode, so
      // a device running its firmware cannot be opened by its bootloader name.
      const bool present = device->listener != nullptr;
      if (present && device->state == DeviceState::Firmware &&
          idAfter(name, ardv::wire::kDevicePrefix) == id) {
        connection.channel = Channel::Device;
        connection.device = device.get();
        found = true;
      } else if (present && device->state == DeviceState::Bootloader &&
                 idAfter(name, ardv::wire::kBootPrefix) == id) {
        connection.channel = Channel::Boot;
        connection.device = device.get();
        found = true;
      }
    }
  } else {
    std::fprintf(stderr, "ardv-sim: a TCP connection without the right token was refused\n");
  }
  Bytes answer{'o'};
  const std::uint32_t status = found ? kOpened : kRefused;
  for (int shift = 0; shift < 32; shift += 8) answer.push_back(static_cast<std::uint8_t>(status >> shift));
  // A refusal is sent before the connection closes, so the client can read the status: 'o' 01 00
  // 00 00, against 'o' and four zero bytes for success.
  if (!sendTo(connection, answer) || !found) {
    closeConnection(connection);
    return;
  }
  connection.opened = true;
}

// The port belongs to the service's thread, so it is read there. The task writes to a local of
// this call, so runInLoop() must not return before the task has run.
std::uint16_t Service::tcpPort() const {
  std::uint16_t port = 0;
  impl_->runInLoop([&] { port = impl_->streamPort; });
  return port;
}

std::filesystem::path Service::tokenFile() const {
  return impl_->options.directory / kTokenFileName;
}

}  // namespace sim
