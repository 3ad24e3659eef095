#pragma once
// The operations on the selected meter: every change to a meter, and the
// reads that a change stands on, goes through one of these. Each is a checked
// series of command cycles that stops at the first request that gets no
// proper reply (nothing after a failure reaches the meter) and returns what
// happened. A block write is read back and compared.
//
// While an operation runs it holds the link (Multiusb::Busy()) and the
// command cycle shows no message box of its own: the caller presents the
// result, once. An operation started while the session's TimeOut is set
// sends nothing and reports no answer: the meter stays missing until the
// device list finds it again.
//
// The reads and writes of the block, the reads of the live variables and the
// resets tell how far they have got through the progress report, when one
// is set.
#include <optional>

#include "meter/dorvane.h"
#include "meter/gestion_date.h"
#include "meter/operation_progress.h"
#include "meter/operation_result.h"
#include "meter/parameter_block.h"

namespace meter {

// Whether a block write sends the serial number (EcritParams(-1)) or leaves
// the meter's own (EcritParams(0)).
enum class SerialNumber { Keep, Write };

class MeterOperations {
 public:
  MeterOperations(Dorvane& meter, ParameterBlock& block);

  // Where the operations report how far they have got; none by default.
  void SetProgress(ProgressReport report) { progress_ = std::move(report); }

  // Reads 0..132 and 200..253 (LitParams). On success both parameter images
  // hold the meter's block; on a failure neither image changes.
  OperationResult ReadBlock();
  // Sends ParamsAEcrire as EcritParams does, then reads back every written
  // byte that the block read covers and compares; ParamsLus takes the bytes
  // read back. A difference is NotVerified, naming each byte's parameter.
  OperationResult WriteBlock(SerialNumber serial);
  // One EcritEEprom; ValueDoesNotFit for an address or value outside 0..255.
  OperationResult WriteByte(int address, int value);
  // The reset frame and its pause. The meter does not answer a reset: only a
  // frame that could not be sent is a failure.
  OperationResult Reset();
  // RazVolume stamped with `moment`.
  OperationResult ResetVolume(const DateTime& moment);
  // "Factory Values": 0 into bytes 63 and 64, then the reset.
  OperationResult FactoryValues();
  // One calibration request (a capture point, a write, the cancel).
  OperationResult Calibration(const CalibrationRequest& request);
  // The capture poll; `finished` is set once the meter reports the capture over.
  OperationResult CalibrationPoll(bool& finished);
  // Live variables 0..46 into VariablesLues; unchanged on a failure.
  OperationResult ReadVariables();
  // The output value in points (high byte first, see OutputPoints), and the volume totaliser
  // (LectureVolume); the out-arguments are set only on success.
  OperationResult ReadOutputPoints(int& points);
  OperationResult ReadVolume(double& totaliser);

 private:
  class Run;

  Dorvane& meter_;
  ParameterBlock& block_;
  ProgressReport progress_;
  bool reporting_ = false;  // a run that reports is under way
};

}  // namespace meter
