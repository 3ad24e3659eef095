#pragma once
// Progress of long work on standard error, only when it is a terminal: a
// pipe or a file gets nothing, so that scripts read clean output.
#include <string>

#include "cli/environment.h"

namespace cli {

class Progress {
 public:
  Progress(Console& console, std::string what);
  ~Progress();  // finishes as failed when Finish was not called
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Finish(bool done);

 private:
  Console& console_;
  std::string what_;
  bool finished_ = false;
};

}  // namespace cli
