#pragma once
// How a command ended, and the one place that turns it into the exit status:
// 0 done (diff: no difference); 1 the operation failed; 2 bad usage, a file
// that cannot be read, or a change not confirmed; 3 no such meter, or several
// and no --id; 4 differences found (diff, restore --dry-run); 5 the meter is in
// use by another program (nothing was sent to it).
#include <string>

namespace cli {

enum class Result {
  Done,
  Differences,       // diff found some, or restore --dry-run would change something
  MeterStopped,      // the meter stopped answering, or the link is absent
  NotVerified,       // a write did not verify
  ProgrammerFailed,  // the firmware programmer failed
  OutputFailed,      // a result could not be written (the CSV file, the log)
  BadUsage,
  ValueRefused,  // a value the meter cannot hold; nothing was written
  FileUnreadable,
  NotConfirmed,  // a change to a meter that nobody confirmed
  NoSuchMeter,
  SeveralMeters,
  InUse,  // another program holds the meter's lock: nothing was sent
};

struct Outcome {
  Result result = Result::Done;
  std::string message;  // one line for standard error; empty when there is nothing to say

  bool ok() const { return result == Result::Done; }
};

inline Outcome Done() {
  return {};
}
inline Outcome Fail(Result result, std::string message) {
  return {result, std::move(message)};
}

int ExitStatus(Result result);

}  // namespace cli
