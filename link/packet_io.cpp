/*
 * Exchanges one packet for one over a Unix socket. Transact tries send and recv without blocking
 * and calls WaitFor only when the socket is not ready, with one deadline covering both halves. On
 * a time-out GiveUp shuts the connection down but leaves the descriptor open, so its number stays
 * taken until CloseDescriptor.
 */
#include "link/packet_io.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "link/service_client.h"

namespace ardv::detail {

namespace {
// Kept in microseconds, and poll's milliseconds rounded up: a deadline taken
// from a clock cut to whole milliseconds ended up to a millisecond short of
// the time limit.
long long NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Waits for `events` on fd until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, long long deadlineUs) {
  for (;;) {
    const long long leftUs = deadlineUs - NowUs();
    if (leftUs <= 0) return false;
    pollfd p{fd, events, 0};
    // With 300 us left this waits 1 ms; rounded down, poll would get 0 and not wait at all.
    int r = poll(&p, 1, static_cast<int>((leftUs + 999) / 1000));
    // Also true for an error or hang-up, which the caller's next send or recv reports.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

Exchange GiveUp(int fd, Exchange why) {
  if (why == Exchange::TimedOut) shutdown(fd, SHUT_RDWR);
  return why;
}
}  // namespace

int DescriptorOf(std::intptr_t handle) {
  // The upper bound keeps the cast from turning a large value into some other descriptor.
  if (handle < 3 || handle > INT_MAX) return -1;
  int fd = static_cast<int>(handle);
  return fcntl(fd, F_GETFD) == -1 ? -1 : fd;
}

bool CloseDescriptor(int fd) {
  return close(fd) == 0;
}

Exchange Transact(int fd, const std::uint8_t* request, std::size_t requestSize, std::uint8_t* answer,
                  std::size_t answerSize, std::size_t* answered) {
  *answered = 0;
  const long long deadline = NowUs() + static_cast<long long>(IoTimeoutMs()) * 1000;
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE.
    ssize_t sent = send(fd, request, requestSize, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(requestSize)) break;
    if (sent >= 0) return GiveUp(fd, Exchange::Failed);
    if (errno == EINTR) continue;
    if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) return Exchange::Closed;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Exchange::Failed;
    if (!WaitFor(fd, POLLOUT, deadline)) return GiveUp(fd, Exchange::TimedOut);
  }
  for (;;) {
    // MSG_TRUNC makes recv return the packet's real length: 12 bytes sent to an 8-byte buffer give
    // 12, so callers can spot a wrong size.
    ssize_t got = recv(fd, answer, answerSize, MSG_DONTWAIT | MSG_TRUNC);
    if (got > 0) {
      *answered = static_cast<std::size_t>(got);
      return Exchange::Answered;
    }
    if (got == 0) return Exchange::Closed;
    if (errno == EINTR) continue;
    if (errno == ECONNRESET || errno == ENOTCONN) return Exchange::Closed;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Exchange::Failed;
    if (!WaitFor(fd, POLLIN, deadline)) return GiveUp(fd, Exchange::TimedOut);
  }
}

}  // namespace ardv::detail
