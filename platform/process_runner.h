#pragma once
// Starting another program and waiting for it to end. The program is always
// named by its absolute path and started without a shell.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How a program that was asked to run ended.
struct ProcessExit {
  bool started = false;   // false: it could not be started at all
  bool crashed = false;   // it ended without an exit status of its own
  int exitCode = -1;      // its exit status, when it ended normally
  bool timedOut = false;  // it ran past its time limit and was stopped
  bool succeeded() const { return started && !crashed && exitCode == 0; }
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Starts `program` with `arguments` and waits, without a time limit, until it
  // ends.
  virtual ProcessExit runAndWait(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // The same from a worker thread, stopped after `limit`: nothing of a
  // window's thread is used (a window's process objects belong to its
  // thread), and the started program gets the meters' owner like any other.
  virtual ProcessExit runFromWorker(const std::string& program, const std::vector<std::string>& arguments,
                                    std::chrono::milliseconds limit);
};

}  // namespace platform
