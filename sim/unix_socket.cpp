/*
 * Wraps SOCK_SEQPACKET Unix-domain sockets in calls that return owning Fd objects. listenAt()
 * makes the listener, acceptOn() takes connections from it, and receivePacket() and sendPacket()
 * move one packet per call without waiting. connectTo() opens the client side and also serves
 * listenAt() as a probe. Failures to create, bind or listen throw, while a failed connect or
 * accept gives an invalid Fd.
 */
#include "sim/unix_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sim {

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this check a self-assignment would close the descriptor it is meant to keep.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

// Hands ownership to the caller: the object is left at -1, so its destructor closes nothing.
int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

sockaddr_un addressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The >= leaves room for the terminating zero: a sun_path of 108 bytes takes at most 107
  // characters.
  if (text.size() >= sizeof(address.sun_path)) {
    throw std::runtime_error("socket path too long (" + std::to_string(text.size()) +
                             " characters, at most " + std::to_string(sizeof(address.sun_path) - 1) +
                             "): " + text);
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

Fd newSocket() {
  Fd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd.valid()) throw std::runtime_error(std::string("cannot create a socket: ") + std::strerror(errno));
  return fd;
}

bool bindTo(const Fd& fd, const sockaddr_un& address) {
  return ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

}  // namespace

Fd connectTo(const std::filesystem::path& path) {
  const sockaddr_un address = addressOf(path);
  Fd fd = newSocket();
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return Fd();
  return fd;
}

Fd listenAt(const std::filesystem::path& path) {
  const sockaddr_un address = addressOf(path);
  Fd fd = newSocket();
  if (!bindTo(fd, address)) {
    if (errno != EADDRINUSE) {
      throw std::runtime_error("cannot bind " + path.string() + ": " + std::strerror(errno));
    }
    // A bind fails on a leftover socket file as well as on a live one; only a successful connect
    // shows that somebody listens. The probe connection closes at the end of the condition.
    if (connectTo(path).valid()) {
      throw std::runtime_error(path.string() + " is already served by another running service");
    }
    // Left behind by a service that ended without cleaning up.
    ::unlink(path.c_str());
    if (!bindTo(fd, address)) {
      throw std::runtime_error("cannot bind " + path.string() + ": " + std::strerror(errno));
    }
  }
  if (::listen(fd.get(), 16) != 0) {
    // Taken before the unlink, which may change errno.
    const std::string reason = std::strerror(errno);
    ::unlink(path.c_str());
    throw std::runtime_error("cannot listen on " + path.string() + ": " + reason);
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  return fd;
}

Fd acceptOn(const Fd& listener) {
  return Fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
}

std::optional<Bytes> receivePacket(const Fd& fd, std::size_t limit) {
  // One byte more than allowed: with a limit of 64, a packet of 65 bytes arrives whole and fails
  // the size check, and a longer one is marked MSG_TRUNC.
  Bytes buffer(limit + 1);
  iovec part{buffer.data(), buffer.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  ssize_t got;
  do {
    got = ::recvmsg(fd.get(), &message, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  // An empty socket (EAGAIN) also ends here, so a caller that closes on nothing should call only
  // once the socket is readable.
  if (got <= 0 || (message.msg_flags & MSG_TRUNC) != 0 || static_cast<std::size_t>(got) > limit) {
    return std::nullopt;
  }
  buffer.resize(static_cast<std::size_t>(got));
  return buffer;
}

bool sendPacket(const Fd& fd, const Bytes& packet) {
  ssize_t sent;
  do {
    // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
    // process.
    sent = ::send(fd.get(), packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(packet.size());
}

}  // namespace sim
