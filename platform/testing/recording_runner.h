#pragma once
// A process runner that records what it was asked to start and starts nothing.
#include <functional>
#include <string>
#include <vector>

#include "platform/process_runner.h"

namespace platform::fakes {

class RecordingRunner : public ProcessRunner {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> arguments;
  };
  ProcessExit runAndWait(const std::string& program, const std::vector<std::string>& arguments) override {
    calls.push_back({program, arguments});
    if (!startSucceeds) return {};
    if (onRun) onRun(calls.back());
    return {true, false, exitCode};
  }

  std::vector<Call> calls;
  bool startSucceeds = true;
  int exitCode = 0;                        // what the started program ends with
  std::function<void(const Call&)> onRun;  // lets a test play the started program
};

}  // namespace platform::fakes
