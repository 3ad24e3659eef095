#include "link/service_client.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "link/device_dir.h"
#include "link/packet_io.h"
#include "link/service_protocol.h"

namespace ardv {

namespace {

// Handle values 0 and -1 mean "closed" and "failed" to callers, so a
// connection never lives on descriptors 0 to 2 (free when stdin is closed).
int AboveStdio(int fd) {
  if (fd >= 3) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

void PauseBriefly() {
  timespec ts{0, 5 * 1000 * 1000};
  nanosleep(&ts, nullptr);
}

// A listener whose backlog is full refuses with EAGAIN instead of blocking
// (the socket is non-blocking); retry until the client's time limit.
bool ConnectBounded(int fd, const sockaddr_un& address) {
  const int limitMs = IoTimeoutMs();
  for (int waitedMs = 0;; waitedMs += 5) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || waitedMs >= limitMs) return false;
    PauseBriefly();
  }
}
}  // namespace

Handle OpenDeviceObject(const char* name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!ObjectSocketPath(name, address.sun_path, sizeof address.sun_path)) return kInvalidHandle;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return kInvalidHandle;
  fd = AboveStdio(fd);
  if (fd < 0) return kInvalidHandle;
  if (!ConnectBounded(fd, address)) {
    close(fd);
    return kInvalidHandle;
  }
  return fd;
}

bool ReopenDeviceObject(Handle handle) {
  const int fd = detail::DescriptorOf(handle);
  if (fd < 0) return false;
  sockaddr_un peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX)
    return false;
  peer.sun_path[sizeof peer.sun_path - 1] = '\0';
  // Opened again by its object name, so that the device directory is checked
  // as at the first opening.
  const char* slash = strrchr(peer.sun_path, '/');
  const Handle fresh = OpenDeviceObject(slash != nullptr ? slash + 1 : peer.sun_path);
  if (fresh == kInvalidHandle) return false;
  const bool moved = dup3(static_cast<int>(fresh), fd, O_CLOEXEC) == fd;
  close(static_cast<int>(fresh));
  return moved;
}

bool ConnectionEnded(Handle handle) {
  const int fd = detail::DescriptorOf(handle);
  if (fd < 0) return true;
  std::uint8_t byte = 0;
  const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace ardv
