#pragma once
// Starting another program and waiting for it to end. The program is always
// named by its absolute path and started without a shell.
#include <string>
#include <vector>

namespace platform {

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Starts `program` with `arguments` and waits, without a time limit, until it
  // ends. Returns false when the program could not be started.
  virtual bool runAndWait(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

}  // namespace platform
