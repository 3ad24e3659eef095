/*
 * Plays a device service on a Unix socket, with one background thread that polls and answers. The
 * constructor binds and listens before it starts the thread, so a client can connect as soon as it
 * returns. Each packet is recorded under the mutex and then passed to the script, whose result, if
 * there is one, goes back on the same connection. The destructor writes to the stop pipe to wake
 * the poll, and joins the thread before closing the descriptors it uses.
 */
#include "tests/link/scripted_service.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace ardv::testing {

ScriptedService::ScriptedService(const std::filesystem::path& socket, Script script, bool accept)
    : socket_(socket), script_(std::move(script)), accept_(accept) {
  listener_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, accept ? 8 : 0) != 0 || pipe(stopPipe_) != 0)
    throw std::runtime_error("cannot serve " + socket.string());
  thread_ = std::thread([this] { serve(); });
}

ScriptedService::~ScriptedService() {
  (void)!write(stopPipe_[1], "x", 1);
  thread_.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  std::error_code ignored;
  std::filesystem::remove(socket_, ignored);
}

std::vector<Bytes> ScriptedService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedService::serve() {
  // Entries 0 and 1 stay fixed and connections start at 2. Without accepting, the listener asks
  // for no events, so connects pile up in its backlog.
  std::vector<pollfd> fds{{stopPipe_[0], POLLIN, 0},
                          {listener_, static_cast<short>(accept_ ? POLLIN : 0), 0}};
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN)
      fds.push_back({accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC), POLLIN, 0});
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Bytes packet(8192);
      ssize_t n = recv(fds[i].fd, packet.data(), packet.size(), 0);
      if (n <= 0) {
        close(fds[i].fd);
        // Erasing moves the next connection into this slot, so the index steps back to avoid
        // skipping it.
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i--));
        continue;
      }
      packet.resize(static_cast<std::size_t>(n));
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(packet);
      }
      if (auto answer = script_(packet)) send(fds[i].fd, answer->data(), answer->size(), MSG_NOSIGNAL);
    }
  }
  for (std::size_t i = 2; i < fds.size(); ++i) close(fds[i].fd);
}

}  // namespace ardv::testing
