// The stream form's transport: the packets of the device service over a TCP
// connection, each behind its u32 length. Every wait ends at the client's
// time limit; a connection whose answer did not come in time is shut down,
// so that a late answer is never taken for the answer to a later request.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#endif
#include <limits.h>
#include <string.h>

#include "link/packet_io.h"
#include "link/service_client.h"
#include "link/service_protocol.h"
#include "link/stream_socket.h"

namespace ardv::detail {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
bool WouldBlock() {
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR || error == WSAEINPROGRESS;
}
constexpr int kNoSignal = 0;
#else
using Socket = int;
bool WouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == EINPROGRESS;
}
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

Socket AsSocket(int fd) {
  return static_cast<Socket>(fd);
}

// Waits until the socket can be written (or read); false at the deadline.
bool WaitFor(int fd, bool write, long long deadlineMs) {
  for (;;) {
    const long long left = deadlineMs - NowMs();
    if (left <= 0) return false;
#ifdef _WIN32
    fd_set set;
    FD_ZERO(&set);
    FD_SET(AsSocket(fd), &set);
    timeval limit{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
    const int r = select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &limit);
    if (r > 0) return true;
    if (r == 0) continue;  // the clock decides, not select's rounding
    return false;
#else
    pollfd p{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
#endif
  }
}

void ShutDown(int fd) {
#ifdef _WIN32
  shutdown(AsSocket(fd), SD_BOTH);
#else
  shutdown(fd, SHUT_RDWR);
#endif
}

Exchange SendAll(int fd, const std::uint8_t* bytes, std::size_t size, long long deadlineMs) {
  std::size_t done = 0;
  while (done < size) {
    const int sent = static_cast<int>(send(AsSocket(fd), reinterpret_cast<const char*>(bytes + done),
                                           static_cast<int>(size - done), kNoSignal));
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && !WouldBlock()) return Exchange::Closed;
    if (!WaitFor(fd, true, deadlineMs)) return Exchange::TimedOut;
  }
  return Exchange::Answered;
}

// Receives exactly `size` bytes (into `into`, or dropped when it is null).
Exchange ReceiveAll(int fd, std::uint8_t* into, std::size_t size, long long deadlineMs) {
  std::uint8_t scrap[256];
  std::size_t done = 0;
  while (done < size) {
    std::uint8_t* at = into != nullptr ? into + done : scrap;
    std::size_t want = size - done;
    if (into == nullptr && want > sizeof scrap) want = sizeof scrap;
    const int got =
        static_cast<int>(recv(AsSocket(fd), reinterpret_cast<char*>(at), static_cast<int>(want), 0));
    if (got > 0) {
      done += static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0 || !WouldBlock()) return Exchange::Closed;
    if (!WaitFor(fd, false, deadlineMs)) return Exchange::TimedOut;
  }
  return Exchange::Answered;
}

Exchange GiveUp(int fd, Exchange why) {
  if (why == Exchange::TimedOut) ShutDown(fd);
  return why;
}

bool MakeNonBlocking(Socket s) {
#ifdef _WIN32
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
#else
  return fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK) == 0;
#endif
}

bool StartSockets() {
#ifdef _WIN32
  // Counted by the system: every module of the process may start it once.
  static bool started = false;
  if (!started) {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  return started;
#else
  return true;
#endif
}

}  // namespace

long long NowMs() {
#ifdef _WIN32
  return static_cast<long long>(GetTickCount64());
#else
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
}

int ConnectLoopback(std::uint32_t address, std::uint16_t port, long long deadlineMs) {
  if (!StartSockets()) return -1;
  const Socket s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#ifdef _WIN32
  if (s == INVALID_SOCKET) return -1;
  // Handle values 0 and -1 mean "closed" and "failed" to callers, and a
  // PICBOOT_M handle is 32 bits.
  if (s < 3 || s > static_cast<Socket>(INT_MAX)) {
    closesocket(s);
    return -1;
  }
#else
  if (s < 0) return -1;
  fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
  int fd = static_cast<int>(s);
#ifndef _WIN32
  // Never on descriptors 0 to 2 (free when the standard streams are closed).
  if (fd < 3) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    if (moved < 0) return -1;
    fd = moved;
  }
#endif
  const int on = 1;
  setsockopt(AsSocket(fd), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = htonl(address);
  bool connected = MakeNonBlocking(AsSocket(fd));
  if (connected && connect(AsSocket(fd), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    connected = WouldBlock() && WaitFor(fd, true, deadlineMs);
    int error = 0;
    socklen_t size = sizeof error;
    connected = connected &&
                getsockopt(AsSocket(fd), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                error == 0;
  }
  if (!connected) {
    CloseDescriptor(fd);
    return -1;
  }
  return fd;
}

int DescriptorOf(std::intptr_t handle) {
  if (handle < 3 || handle > INT_MAX) return -1;
  const int fd = static_cast<int>(handle);
  int type = 0;
  socklen_t size = sizeof type;
  if (getsockopt(AsSocket(fd), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) != 0) return -1;
  return type == SOCK_STREAM ? fd : -1;
}

bool CloseDescriptor(int fd) {
#ifdef _WIN32
  return closesocket(AsSocket(fd)) == 0;
#else
  return close(fd) == 0;
#endif
}

Exchange Transact(int fd, const std::uint8_t* request, std::size_t requestSize, std::uint8_t* answer,
                  std::size_t answerSize, std::size_t* answered) {
  *answered = 0;
  if (requestSize > wire::kMaxPacket) return Exchange::Failed;
  const long long deadline = NowMs() + IoTimeoutMs();
  std::uint8_t framed[wire::kLengthSize + wire::kMaxPacket];
  wire::PutU32(framed, static_cast<std::uint32_t>(requestSize));
  memcpy(framed + wire::kLengthSize, request, requestSize);
  Exchange step = SendAll(fd, framed, wire::kLengthSize + requestSize, deadline);
  if (step != Exchange::Answered) return GiveUp(fd, step);
  std::uint8_t length[wire::kLengthSize];
  step = ReceiveAll(fd, length, sizeof length, deadline);
  if (step != Exchange::Answered) return GiveUp(fd, step);
  const std::uint32_t size = wire::GetU32(length);
  // A length past the protocol's limit: nothing after it can be trusted.
  if (size > wire::kMaxPacket) {
    ShutDown(fd);
    return Exchange::Closed;
  }
  const std::size_t kept = size < answerSize ? size : answerSize;
  step = ReceiveAll(fd, answer, kept, deadline);
  if (step == Exchange::Answered) step = ReceiveAll(fd, nullptr, size - kept, deadline);
  if (step != Exchange::Answered) return GiveUp(fd, step);
  *answered = size;
  return Exchange::Answered;
}

}  // namespace ardv::detail
