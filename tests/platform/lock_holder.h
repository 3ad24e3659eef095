#pragma once
// Another program holding a meter's lock (tests/platform/meter_lock_holder_main.cpp),
// started as a process of its own so that the lock is held as a second
// program holds it. It lets the meter go when this object ends.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

extern char** environ;

namespace platform::testing {

class LockHolderProcess {
 public:
  // `holder` is the path of meter-lock-holder; `program` the name it holds
  // the lock under.
  LockHolderProcess(const std::string& holder, std::uint32_t uniqueId, const std::string& program) {
    int toChild[2], fromChild[2];
    // Close-on-exec: no other program this test starts keeps its input open.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    char id[16];
    std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(uniqueId));
    std::string words[] = {holder, id, program};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
    if (posix_spawn(&pid_, holder.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    char said[5] = {};
    ssize_t got = 0;
    while (pid_ > 0 && (got = read(fromChild[0], said, 4)) < 0 && errno == EINTR) {
    }
    held_ = got == 4 && std::string(said) == "held";
    close(fromChild[0]);
  }
  ~LockHolderProcess() { Release(); }
  LockHolderProcess(const LockHolderProcess&) = delete;
  LockHolderProcess& operator=(const LockHolderProcess&) = delete;

  bool held() const { return held_; }
  long pid() const { return pid_; }

  // Its standard input ends: it lets the meter go and ends.
  void Release() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ <= 0) return;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool held_ = false;
};

}  // namespace platform::testing
