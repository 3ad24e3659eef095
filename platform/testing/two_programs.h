#pragma once
// Two programs at once, for the tests of what two of them may do to one file
// at the same time: two child processes that start their work together (so
// that it overlaps), each ending with an exit status its work gives. POSIX
// only.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>

namespace platform::fakes {

class TwoPrograms {
 public:
  // Starts both children; each waits for Go(), runs work(0) or work(1) and
  // ends with the status it returns (0 to 255; 0 for success).
  explicit TwoPrograms(const std::function<int(int program)>& work) {
    if (::pipe(start_) != 0) return;
    for (int c = 0; c < 2; ++c) {
      children_[c] = ::fork();
      if (children_[c] != 0) continue;
      char go = 0;
      (void)!::read(start_[0], &go, 1);
      _exit(work(c));
    }
  }
  ~TwoPrograms() {
    Go();
    Wait();
    ::close(start_[0]);
    ::close(start_[1]);
  }
  TwoPrograms(const TwoPrograms&) = delete;
  TwoPrograms& operator=(const TwoPrograms&) = delete;

  bool started() const { return children_[0] > 0 && children_[1] > 0; }

  void Go() {
    if (!released_) released_ = ::write(start_[1], "gg", 2) == 2;
  }

  // Whether one is still working; collects each one that has ended.
  bool Running() {
    bool running = false;
    for (std::size_t c = 0; c < 2; ++c) {
      int status = 0;
      if (children_[c] <= 0) continue;
      if (::waitpid(children_[c], &status, WNOHANG) == children_[c])
        Collect(children_[c], status, statuses_[c]);
      else
        running = true;
    }
    return running;
  }

  // Waits for both; true when both ended with status 0.
  bool Wait() {
    for (std::size_t c = 0; c < 2; ++c) {
      int status = 0;
      if (children_[c] > 0 && ::waitpid(children_[c], &status, 0) == children_[c])
        Collect(children_[c], status, statuses_[c]);
    }
    return statuses_[0] == 0 && statuses_[1] == 0;
  }

  // The exit status of `program`, once it ended; -1 before, or when it was
  // killed.
  int status(int program) const { return statuses_[static_cast<std::size_t>(program)]; }

 private:
  static void Collect(pid_t& child, int status, int& exitStatus) {
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child = -1;
  }

  int start_[2] = {-1, -1};
  std::array<pid_t, 2> children_{-1, -1};
  std::array<int, 2> statuses_{-1, -1};
  bool released_ = false;
};

}  // namespace platform::fakes
