#pragma once
// A client of the device service at the socket level, without the link
// library, to check the wire protocol itself.
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "sim/unix_socket.h"

namespace sim::testing {

class RawClient {
 public:
  explicit RawClient(const std::filesystem::path& socket) : fd_(connectTo(socket)) {
    timeval limit{5, 0};  // a hung service fails the test instead of hanging it
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  bool connected() const { return fd_.valid(); }

  // How long a receive waits at most (5 s unless changed).
  void waitAtMost(std::chrono::milliseconds limit) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
    timeval value{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
  }

  // Sends a read request without waiting for its answer.
  bool askToRead(std::uint32_t limit) {
    Bytes packet{'R'};
    putU32(packet, limit);
    return sendPacket(fd_, packet);
  }

  // The number of bytes the device took; nothing when the connection ended.
  std::optional<std::uint32_t> write(const Bytes& frame) {
    // Sized once: inserting into a one-byte vector trips a false
    // array-bounds warning of GCC 12 at -O2.
    Bytes packet(1 + frame.size());
    packet[0] = 'W';
    std::copy(frame.begin(), frame.end(), packet.begin() + 1);
    const auto answer = exchange(packet);
    if (!answer || answer->size() != 5 || (*answer)[0] != 'w') return std::nullopt;
    return u32(*answer, 1);
  }

  // The bytes read (empty on a time-out); nothing when the connection ended.
  std::optional<Bytes> read(std::uint32_t limit) {
    Bytes packet{'R'};
    putU32(packet, limit);
    auto answer = exchange(packet);
    if (!answer || answer->empty() || (*answer)[0] != 'r') return std::nullopt;
    return Bytes(answer->begin() + 1, answer->end());
  }

  // Status and output of a control request.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> control(std::uint32_t code, std::uint32_t input) {
    Bytes packet;
    putU32(packet, code);
    putU32(packet, input);
    const auto answer = exchange(packet);
    if (!answer || answer->size() != 8) return std::nullopt;
    return std::pair{u32(*answer, 0), u32(*answer, 4)};
  }

  std::optional<Bytes> exchange(const Bytes& packet) {
    if (!sendPacket(fd_, packet)) return std::nullopt;
    return receive();
  }

  // The next packet from the service; nothing when the connection ended or
  // no packet came within the wait limit.
  std::optional<Bytes> receive() {
    Bytes buffer(8192);
    const ssize_t got = ::recv(fd_.get(), buffer.data(), buffer.size(), 0);
    if (got <= 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(got));
    return buffer;
  }

 private:
  static std::uint32_t u32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  }
  static void putU32(Bytes& b, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  }
  Fd fd_;
};

// A fresh device directory under the system's temporary folder.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ardv-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace sim::testing
