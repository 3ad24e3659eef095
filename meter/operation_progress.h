#pragma once
// How far an operation on the meter has got, for whoever shows it while the
// operation runs (a window's status line, a terminal). An operation reports
// each step as it starts and each byte as it goes, then Ended once it is
// over, whatever its result. The report is called on the operation's own
// thread, between two command cycles; it must not start an exchange.
#include <functional>
#include <string>

namespace meter {

enum class ProgressStep {
  ReadBlock,      // reading the parameter block
  WriteBlock,     // writing the parameter block
  CheckBlock,     // reading back what was written
  ReadVariables,  // reading the live variables
  Reset,          // the reset frame and the meter's restart
  Ended,          // the operation is over
};

struct OperationProgress {
  ProgressStep step = ProgressStep::Ended;
  int done = 0;   // bytes done of the step
  int total = 0;  // bytes of the step; 0 when it has no count
};

using ProgressReport = std::function<void(const OperationProgress&)>;

// The words for `progress`: the step, and "byte n of m" when it has a count;
// empty for Ended.
std::string Describe(const OperationProgress& progress);

}  // namespace meter
