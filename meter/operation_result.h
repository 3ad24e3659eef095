#pragma once
// What an operation on the meter did. Every operation of meter_operations.h
// returns one; a window, the command line or a log only presents it, with
// Describe for the words. The session's sticky TimeOut is not the way to
// learn about a failure.
#include <cstdint>
#include <string>
#include <vector>

#include "meter/message_lookup.h"

namespace meter {

enum class Outcome {
  Done,
  NoAnswer,            // a request got no reply within the time limit
  ReplyNotUnderstood,  // a reply came back short, or not for the request sent
  LinkAbsent,          // the meter or the link could not be opened
  Busy,                // another exchange was under way: nothing was sent
  ValueDoesNotFit,     // refused before anything was sent
  NotVerified,         // everything was sent, but the meter holds other bytes
  ProgrammerFailed,    // the firmware programmer did not finish: `what` says how it ended
};

// One byte that the read-back found different from what was written.
struct ByteMismatch {
  int address = 0;
  std::string parameter;  // its name in the parameter map, or "byte N"
  std::uint8_t written = 0;
  std::uint8_t read = 0;
};

struct OperationResult {
  Outcome outcome = Outcome::Done;
  // NoAnswer, ReplyNotUnderstood, LinkAbsent: the request that failed, its
  // command code (-1 for the reset frame) and its address or index (-1 when
  // it has none).
  int command = -1;
  int address = -1;
  // Requests that change the meter (EEPROM writes, the volume reset,
  // calibration requests, the reset frame) that went out before the end.
  int changesSent = 0;
  std::string what;                      // ValueDoesNotFit: which value; ProgrammerFailed: how it ended
  std::vector<ByteMismatch> mismatches;  // NotVerified

  bool ok() const { return outcome == Outcome::Done; }
  // The meter did not take part in the operation: no message is due.
  bool busy() const { return outcome == Outcome::Busy; }
};

// The name of the parameter that holds EEPROM byte `address`, from the
// parameter map, or "byte N" for a byte that no setting owns.
std::string ParameterAt(int address);

// The words a person reads for `result`: empty for Done and Busy; otherwise
// the program's message for the failure (through `lookup`, language
// "English"), then, when the meter had already taken changes, that it may
// hold only part of them, and for a read-back difference one line per byte.
std::string Describe(const OperationResult& result, const MessageLookup& lookup);

}  // namespace meter
