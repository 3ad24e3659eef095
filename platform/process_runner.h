#pragma once
// Starting another program and waiting for it to end. The program is always
// named by its absolute path and started without a shell.
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Starts `program` with `arguments` and waits, without a time limit, until it
  // ends. Gives its exit status, or nothing when it could not be started or
  // did not end by itself (it crashed or was killed).
  virtual std::optional<int> runAndWait(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

}  // namespace platform
