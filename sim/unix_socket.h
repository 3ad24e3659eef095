#pragma once
// The few socket calls the service needs: listening on a SOCK_SEQPACKET
// Unix-domain socket, accepting, and moving whole packets.
#include <filesystem>
#include <optional>

#include "sim/model.h"

namespace sim {

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// Binds and listens at path. A socket file left behind by a service that is
// gone (nothing accepts on it) is replaced; one that a live service answers
// on is not. Throws std::runtime_error with the reason.
Fd listenAt(const std::filesystem::path& path);

// Accepts one waiting connection, non-blocking; an invalid Fd when none.
Fd acceptOn(const Fd& listener);

// Receives one packet. Nothing when the peer closed the connection or a
// packet was larger than limit (the caller closes the connection then).
std::optional<Bytes> receivePacket(const Fd& fd, std::size_t limit);

// Sends one packet without waiting; false when the peer cannot take it.
bool sendPacket(const Fd& fd, const Bytes& packet);

// A connected client socket, for tests and probes; invalid when refused.
Fd connectTo(const std::filesystem::path& path);

}  // namespace sim
