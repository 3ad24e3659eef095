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
  bool runAndWait(const std::string& program, const std::vector<std::string>& arguments) override {
    calls.push_back({program, arguments});
    if (onRun) onRun(calls.back());
    return startSucceeds;
  }

  std::vector<Call> calls;
  bool startSucceeds = true;
  std::function<void(const Call&)> onRun;  // lets a test play the started program
};

}  // namespace platform::fakes
