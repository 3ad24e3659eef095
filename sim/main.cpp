// ardv-sim: the device service with simulated devices, as a program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/info_options.h"
#include "sim/command_line.h"
#include "sim/console_commands.h"
#include "sim/service.h"

namespace {

// Opens where control commands come from. A named pipe is opened for reading
// and writing so that it does not end when a writer closes it.
int openCommands(const std::filesystem::path& path) {
  if (path.empty()) return STDIN_FILENO;
  struct stat info {};
  // When stat fails, fifo is false and the open below reports the error. Opening a pipe read-only
  // would also block here until a writer opened it.
  const bool fifo = ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
  const int fd = ::open(path.c_str(), (fifo ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  return fd;
}

int serve(const sim::CommandLine& line) {
  // mkdir makes just the last path component; EEXIST lets a later run reuse the directory.
  if (!line.service.stateDirectory.empty() && ::mkdir(line.service.stateDirectory.c_str(), 0700) != 0 &&
      errno != EEXIST) {
    throw std::runtime_error("cannot create the state directory " + line.service.stateDirectory.string() +
                             ": " + std::strerror(errno));
  }
  // The service's thread inherits this mask, so the signals reach the
  // signalfd below and nothing else.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  // Must precede start(), which creates the thread. Left unblocked, SIGINT or SIGTERM would end
  // the process at once, and stop() would not get to remove the sockets.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  const int signals = ::signalfd(-1, &stops, SFD_CLOEXEC);
  if (signals < 0) throw std::runtime_error(std::string("cannot watch for signals: ") + std::strerror(errno));

  sim::Service service(line.service);
  // Before start() runInLoop carries these calls out directly on this thread, so a bad id or fault
  // throws before the service starts. Devices go first because setSilent and setFault look them up
  // by id.
  for (const auto& device : line.devices) service.addDevice(device);
  for (std::uint32_t id : line.silent) service.setSilent(id, true);
  for (const auto& [id, fault] : line.faults) service.setFault(id, fault);
  service.start();
  std::fprintf(stderr, "ardv-sim: serving %zu device(s) in %s\n", line.devices.size(),
               service.directory().c_str());
  if (service.tcpPort() != 0) {
    std::fprintf(stderr, "ardv-sim: serving them over TCP on %s:%u (token in %s)\n",
                 line.service.tcp->host.c_str(), static_cast<unsigned>(service.tcpPort()),
                 service.tokenFile().c_str());
  }

  int commands = openCommands(line.commands);
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {commands, POLLIN, 0}};
    // The signal descriptor comes first so that polling a single entry leaves the commands out
    // once they have ended.
    if (::poll(fds, commands >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    if (commands < 0 || fds[1].revents == 0) continue;
    char buffer[512];
    const ssize_t got = ::read(commands, buffer, sizeof buffer);
    if (got <= 0) {
      // An ended input stays readable, so keeping it in the poll set would make the loop spin.
      commands = -1;  // no more commands; serve until a signal
      continue;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    // A read can bring several commands or part of one; whole lines run now, and the remainder
    // waits in pending for its newline.
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const auto result = sim::runConsoleCommand(service, line.devices, pending.substr(0, end));
      pending.erase(0, end + 1);
      std::fputs(result.output.c_str(), stdout);
      // stdout is fully buffered when it is a pipe, and whoever sends the commands may be waiting
      // for this output.
      std::fflush(stdout);
      if (result.quit) {
        service.stop();
        return 0;
      }
    }
  }
  service.stop();
  std::fprintf(stderr, "ardv-sim: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const sim::CommandLine line = sim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
      std::fputs(sim::kUsage, stdout);
      return 0;
    }
    if (line.version) {
      platform::WriteVersionLine("ardv-sim", std::cout);
      return 0;
    }
    return serve(line);
  } catch (const std::invalid_argument& e) {
    // Caught ahead of std::exception, its base class. It also covers what the service rejects
    // during setup, such as a duplicate device id: exit status 2, against 1 for other failures.
    std::fprintf(stderr, "ardv-sim: %s\nTry ardv-sim --help.\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ardv-sim: %s\n", e.what());
    return 1;
  }
}
