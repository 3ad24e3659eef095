/*
 * Maps each way a command can end to the exit status that scripts test, several failures sharing
 * one number.
 */
#include "cli/outcome.h"

namespace cli {

int ExitStatus(Result result) {
  switch (result) {
    case Result::Done:
      return 0;
    case Result::MeterStopped:
    case Result::NotVerified:
    case Result::ProgrammerFailed:
    case Result::OutputFailed:
      return 1;
    case Result::BadUsage:
    case Result::ValueRefused:
    case Result::FileUnreadable:
    case Result::NotConfirmed:
      return 2;
    case Result::NoSuchMeter:
    case Result::SeveralMeters:
      return 3;
    case Result::Differences:
      return 4;
    case Result::InUse:
      return 5;
  }
  // Only a value outside the enumerators gets here, and it counts as a failure.
  return 1;
}

}  // namespace cli
