#pragma once
// dorvane-cli started as a process of its own (build/bin/dorvane-cli), for
// tests where two programs work at the same time: standard input from
// /dev/null, its output into files. It inherits this process's environment:
// the simulator's device folder and the folders of the meters' locks.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/scratch_folder.h"

extern char** environ;

namespace cli::testing {

class CliProcess {
 public:
  // `ownGroup` starts it in a process group of its own, as a shell starts a
  // command: Interrupt() then reaches the whole group, as Ctrl-C does.
  CliProcess(const std::filesystem::path& folder, std::vector<std::string> arguments, bool ownGroup = false)
      : out_(folder / "process-out.txt"), err_(folder / "process-err.txt") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = std::string(DORVANE_OUT_DIR) + "/dorvane-cli";
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attributes, 0);
    }
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~CliProcess() { Kill(); }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  long pid() const { return pid_; }
  // Its exit status once it ends; -1 when it did not end by itself.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // As Wait, but killed when it has not ended within `limit`.
  int Wait(std::chrono::milliseconds limit) {
    const auto due = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && std::chrono::steady_clock::now() < due) {
      int status = 0;
      const pid_t ended = waitpid(pid_, &status, WNOHANG);
      if (ended == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Kill();
    return -1;
  }
  // Ctrl-C at its terminal: SIGINT to its process group (started with `ownGroup`).
  void Interrupt() {
    if (pid_ > 0) kill(-pid_, SIGINT);
  }
  // kill -9: it gets no chance to let anything go.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait();
  }
  std::string out() const { return platform::fakes::ReadAll(out_); }
  std::string err() const { return platform::fakes::ReadAll(err_); }

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
};

}  // namespace cli::testing
