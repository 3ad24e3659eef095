#pragma once
// Starting a program with QProcess: an absolute path, the arguments as they
// are (no shell), and a wait without a time limit during which the windows
// still repaint.
#include "platform/process_runner.h"

namespace app {

class QtProcessRunner : public platform::ProcessRunner {
 public:
  platform::ProcessExit runAndWait(const std::string& program,
                                   const std::vector<std::string>& arguments) override;
};

}  // namespace app
